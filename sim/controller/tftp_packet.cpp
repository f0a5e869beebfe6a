// TFTP packet layout: big-endian 16-bit fields and NUL-ended strings.
#include "tftp_packet.h"

namespace vctl {

namespace {

// Big-endian: the bytes 0x01 0x02 give 258; the caller makes sure two bytes are there.
uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

std::string u16(uint16_t v) {
  return std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xff)};
}

// The NUL-ended string starting at *at; false (and *at unchanged) when no
// NUL follows before `size`.
bool takeString(const uint8_t* data, size_t size, size_t* at, std::string* out) {
  // Scans from *at up to size, so a string with no NUL before the datagram's end is never read
  // past it; "ab\0" at 0 gives "ab" and moves *at to 3.
  for (size_t i = *at; i < size; ++i) {
    if (data[i] == 0) {
      out->assign(reinterpret_cast<const char*>(data + *at), i - *at);
      *at = i + 1;
      return true;
    }
  }
  return false;
}

std::string asciiLower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

void parseRequest(const uint8_t* data, size_t size, TftpPacket* p) {
  // Starts after the 2-byte opcode.
  size_t at = 2;
  std::string name, mode;
  // Only an empty name is refused here; an empty mode string still passes.
  if (!takeString(data, size, &at, &name) || name.empty() || !takeString(data, size, &at, &mode))
    return;
  p->fileName = name;
  p->mode = asciiLower(mode);
  p->wellFormed = true;
  for (;;) {
    std::string option, value;
    // Stops at the first pair that is not complete, so a trailing option name without its value is
    // dropped.
    if (!takeString(data, size, &at, &option) || !takeString(data, size, &at, &value)) break;
    p->options.emplace_back(option, value);
  }
}

}  // namespace

TftpPacket parseTftpPacket(const uint8_t* data, size_t size) {
  TftpPacket p;
  if (size < 2) return p;
  p.opcode = readU16(data);
  switch (p.opcode) {
    case kTftpRrq:
    case kTftpWrq:
      parseRequest(data, size, &p);
      break;
    case kTftpData:
    case kTftpAck:
      // Opcode and block need 4 bytes; a DATA packet of exactly 4 bytes is well formed with an
      // empty payload.
      if (size < 4) break;
      p.block = readU16(data + 2);
      if (p.opcode == kTftpData)
        p.payload.assign(reinterpret_cast<const char*>(data + 4), size - 4);
      p.wellFormed = true;
      break;
    case kTftpError:
      if (size < 4) break;
      p.errorCode = readU16(data + 2);
      {
        size_t end = 4;
        while (end < size && data[end] != 0) ++end;
        p.errorMessage.assign(reinterpret_cast<const char*>(data + 4), end - 4);
      }
      p.wellFormed = true;
      break;
    default:
      break;
  }
  return p;
}

std::string tftpAckPacket(uint16_t block) { return u16(kTftpAck) + u16(block); }

std::string tftpErrorPacket(uint16_t code, const std::string& message) {
  // The text is cut at its first NUL, so the packet holds exactly one NUL, at its end.
  return u16(kTftpError) + u16(code) + message.substr(0, message.find('\0')) + std::string(1, '\0');
}

}  // namespace vctl
