// The stand-in tftp.exe's sending side, fed whatever comes back from the
// server. Input: the first byte chooses netascii and (with the next two) the
// local file's size, the file's bytes come from the input repeated, then the
// peer's datagrams follow, each after one length byte. Checks, against a
// reading and a transfer model of its own: a packet's opcode and number are
// its first four bytes, only a bare ACK, an ERROR (its text up to the first
// NUL) or an opcode 1 to 3 is valid; the transfer moves on only on the ACK
// of the awaited block (numbers taken modulo 65536), ends only on the last
// block's, ends on ERROR and breaks on anything else; every packet sent is
// the write request or a DATA packet of the right block holding the right
// bytes, at most 512 of them; netascii holds no lone CR or LF and reads back
// as the file (its line ends, LF or CR LF, as LF).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "support/fuzz_check.h"
#include "tftp_put.h"

namespace {

std::string fromNetascii(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      FUZZ_CHECK(i + 1 < text.size() && (text[i + 1] == '\n' || text[i + 1] == '\0'),
                 "a CR in netascii is followed by LF or NUL");
      out += text[i + 1] == '\n' ? "\n" : "\r";
      ++i;
    } else {
      FUZZ_CHECK(text[i] != '\n', "an LF in netascii follows a CR");
      out += text[i];
    }
  }
  return out;
}

uint16_t u16(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>((static_cast<unsigned char>(bytes[at]) << 8) |
                               static_cast<unsigned char>(bytes[at + 1]));
}

void checkPacket(const std::string& bytes, const tools::Packet& packet) {
  if (bytes.size() < 4) {
    FUZZ_CHECK(!packet.valid, "fewer than four bytes are no packet");
    return;
  }
  const uint16_t opcode = u16(bytes, 0);
  FUZZ_CHECK(packet.opcode == opcode && packet.number == u16(bytes, 2),
             "opcode and number are the first four bytes");
  if (opcode == tools::kAck) {
    FUZZ_CHECK(packet.valid == (bytes.size() == 4), "an ACK is four bytes");
  } else if (opcode == tools::kError) {
    FUZZ_CHECK(packet.valid, "an ERROR is valid");
    FUZZ_CHECK(
        packet.text == std::string(bytes.c_str() + 4, strnlen(bytes.c_str() + 4, bytes.size() - 4)),
        "an ERROR's text runs to the first NUL or the end");
  } else {
    FUZZ_CHECK(packet.valid == (opcode >= tools::kReadRequest && opcode <= tools::kData),
               "opcodes 1 to 3 are valid, others not");
  }
}

void checkPending(const tools::PutTransfer& put, size_t awaited, const std::string& request,
                  const std::string& sent) {
  const std::string packet = tools::pendingPacket(put);
  if (awaited == 0) {
    FUZZ_CHECK(packet == request, "the write request goes first");
    return;
  }
  FUZZ_CHECK(packet.size() >= 4 && packet.size() <= 4 + tools::kBlockSize,
             "a DATA packet holds at most 512 bytes");
  FUZZ_CHECK(u16(packet, 0) == tools::kData && u16(packet, 2) == (awaited & 0xffff),
             "a DATA packet carries the awaited block's number");
  const size_t offset = (awaited - 1) * tools::kBlockSize;
  FUZZ_CHECK(packet.compare(4, std::string::npos, sent, offset, tools::kBlockSize) == 0,
             "a DATA packet carries the block's bytes");
  FUZZ_CHECK((packet.size() < 4 + tools::kBlockSize) == (awaited == put.blocks),
             "only the last block is short");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const bool netascii = data[0] & 1;
  const size_t fileSize = ((static_cast<size_t>(data[0] >> 1) << 16) | (data[1] << 8) | data[2]) %
                          (3 * tools::kBlockSize + 1);
  data += 3;
  size -= 3;
  std::string file(fileSize, '\0');
  for (size_t i = 0; i < fileSize && size > 0; ++i) file[i] = static_cast<char>(data[i % size]);

  tools::PutTransfer put = tools::startPut("img.hex", file, netascii);
  // Netascii carries a line end as CR LF, whether the file had LF or CR LF.
  std::string lines = file;
  if (netascii)
    for (size_t crlf = lines.find("\r\n"); crlf != std::string::npos;
         crlf = lines.find("\r\n", crlf))
      lines.erase(crlf, 1);
  FUZZ_CHECK((netascii ? fromNetascii(put.data) : put.data) == lines,
             "what is sent reads back as the file");
  FUZZ_CHECK(put.blocks == put.data.size() / tools::kBlockSize + 1,
             "the blocks end with a short one, maybe empty");
  const std::string request =
      std::string("\0\2img.hex\0", 10) + (netascii ? "netascii" : "octet") + std::string(1, '\0');

  size_t awaited = 0;
  bool done = false;
  checkPending(put, awaited, request, put.data);
  size_t at = 0;
  while (at < size) {
    const size_t length = std::min<size_t>(data[at], size - at - 1);
    const std::string bytes(reinterpret_cast<const char*>(data + at + 1), length);
    at += 1 + length;
    const tools::Packet packet = tools::parsePacket(bytes.data(), bytes.size());
    checkPacket(bytes, packet);

    tools::Step expected;
    if (done) {
      expected = tools::Step::Ignore;
    } else if (!packet.valid) {
      expected = tools::Step::Broken;
    } else if (packet.opcode == tools::kError) {
      expected = tools::Step::PeerError;
    } else if (packet.opcode != tools::kAck) {
      expected = tools::Step::Broken;
    } else if (packet.number != (awaited & 0xffff)) {
      expected = tools::Step::Ignore;
    } else if (awaited == put.blocks) {
      expected = tools::Step::Done;
      done = true;
    } else {
      expected = tools::Step::SendNext;
      ++awaited;
    }
    FUZZ_CHECK(tools::onPeerPacket(put, packet) == expected, "the step is the model's");
    FUZZ_CHECK(put.waitingFor == awaited && put.done == done, "the transfer is where the model is");
    if (!done) checkPending(put, awaited, request, put.data);
  }
  return 0;
}
