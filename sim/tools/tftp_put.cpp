// TFTP packets and the sender's side of a write transfer.
#include "tftp_put.h"

namespace tools {

namespace {

// Numbers are big-endian, as TFTP sends them: 0x0102 becomes the bytes 01 02, and readU16 reads
// them back the same way.
std::string u16(uint16_t v) {
  return std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xff)};
}

uint16_t readU16(const char* p) {
  return static_cast<uint16_t>((static_cast<unsigned char>(p[0]) << 8) |
                               static_cast<unsigned char>(p[1]));
}

}  // namespace

// Layout: the opcode in 2 bytes, the remote name, a NUL, the mode name, a NUL.
std::string writeRequest(const std::string& remoteName, bool netascii) {
  return u16(kWriteRequest) + remoteName + std::string(1, '\0') +
         (netascii ? "netascii" : "octet") + std::string(1, '\0');
}

std::string errorPacket(uint16_t code, const std::string& message) {
  return u16(kError) + u16(code) + message + std::string(1, '\0');
}

// Fewer than 4 bytes gives an invalid packet. An ACK is valid only at exactly 4 bytes. An ERROR's
// text runs to its first NUL or to the end. RRQ, WRQ and DATA count as valid, and onPeerPacket
// returns Broken for them just as for invalid ones. Any other opcode is invalid.
Packet parsePacket(const char* bytes, size_t size) {
  Packet packet;
  if (size < 4) return packet;
  packet.opcode = readU16(bytes);
  packet.number = readU16(bytes + 2);
  if (packet.opcode == kAck) {
    packet.valid = size == 4;
  } else if (packet.opcode == kError) {
    std::string rest(bytes + 4, size - 4);
    packet.text = rest.substr(0, rest.find('\0'));
    packet.valid = true;
  } else {
    packet.valid = packet.opcode >= kReadRequest && packet.opcode <= kData;
  }
  return packet;
}

std::string toNetascii(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 16);
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\r') {
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
        out += "\r\n";
        ++i;
      } else {
        out += '\r';
        out += '\0';
      }
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

PutTransfer startPut(const std::string& remoteName, const std::string& data, bool netascii) {
  PutTransfer put;
  put.request = writeRequest(remoteName, netascii);
  put.data = netascii ? toNetascii(data) : data;
  // There is one block more than the number of whole 512-byte blocks, so the last block is always
  // shorter. 1000 bytes give 2 blocks (512 and 488); 1024 bytes give 3, the third one empty.
  put.blocks = put.data.size() / kBlockSize + 1;
  return put;
}

std::string pendingPacket(const PutTransfer& put) {
  if (put.waitingFor == 0) return put.request;
  // Block n starts at (n - 1) * 512. For an empty last block the offset equals data.size(), and
  // substr then yields an empty string.
  size_t offset = (put.waitingFor - 1) * kBlockSize;
  // Block numbers wrap from 65535 to 0 on images over 32 MiB.
  return u16(kData) + u16(static_cast<uint16_t>(put.waitingFor & 0xffff)) +
         put.data.substr(offset, kBlockSize);
}

Step onPeerPacket(PutTransfer& put, const Packet& packet) {
  if (put.done) return Step::Ignore;
  if (!packet.valid) return Step::Broken;
  if (packet.opcode == kError) return Step::PeerError;
  if (packet.opcode != kAck) return Step::Broken;
  // Only the 16-bit number is compared, matching the wrapped numbers pendingPacket sends. A
  // repeated ACK of an earlier block is ignored, so nothing is resent for it.
  if (packet.number != static_cast<uint16_t>(put.waitingFor & 0xffff)) return Step::Ignore;
  if (put.waitingFor == put.blocks) {
    put.done = true;
    return Step::Done;
  }
  ++put.waitingFor;
  return Step::SendNext;
}

}  // namespace tools
