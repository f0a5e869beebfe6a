// Fuzzes the TFTP packet parser: any datagram gives fields that lie within
// it (names and texts without NUL, found where the layout puts them), and
// the packets the server builds from them read back the same.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "support/fuzz_check.h"
#include "tftp_packet.h"

namespace {

// Parsed fields are std::string, so they could hold an embedded NUL; this reports whether one
// does.
bool noNul(const std::string& s) { return s.find('\0') == std::string::npos; }

// The bytes at `at` are `s` followed by a NUL; advances past them.
bool stringAt(const uint8_t* data, size_t size, size_t* at, const std::string& s, bool lowerCased) {
  // The bound is checked before the NUL is read, so a field running to the datagram's end fails
  // instead of reading past it. For example, at=2, s="a" and size=4 passes only if data[3] is 0.
  if (*at + s.size() + 1 > size || data[*at + s.size()] != 0) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = static_cast<char>(data[*at + i]);
    // Only the mode is compared with ASCII upper case folded, so a datagram "OCTET" matches a
    // parsed mode "octet".
    if (lowerCased && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != s[i]) return false;
  }
  *at += s.size() + 1;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vctl::TftpPacket p = vctl::parseTftpPacket(data, size);
  if (size < 2) {
    FUZZ_EXPECT(p.opcode == 0 && !p.wellFormed);
    return 0;
  }
  // The opcode is the first two bytes big-endian: 0x00 0x03 gives 3.
  FUZZ_EXPECT(p.opcode == ((data[0] << 8) | data[1]));
  FUZZ_EXPECT(noNul(p.fileName) && noNul(p.mode) && noNul(p.errorMessage));
  switch (p.opcode) {
    case vctl::kTftpRrq:
    case vctl::kTftpWrq:
      if (!p.wellFormed) {
        FUZZ_EXPECT(p.fileName.empty() && p.mode.empty() && p.options.empty());
        break;
      }
      {
        // Fields start after the two opcode bytes and are walked in layout order (file name, mode,
        // then option name and value), each call moving `at` past its string's NUL.
        size_t at = 2;
        FUZZ_EXPECT(!p.fileName.empty());
        FUZZ_EXPECT(stringAt(data, size, &at, p.fileName, false));
        FUZZ_EXPECT(stringAt(data, size, &at, p.mode, true));
        for (const auto& o : p.options) {
          FUZZ_EXPECT(noNul(o.first) && noNul(o.second));
          FUZZ_EXPECT(stringAt(data, size, &at, o.first, false));
          FUZZ_EXPECT(stringAt(data, size, &at, o.second, false));
        }
        // What is left cannot hold another complete pair.
        size_t nuls = 0;
        for (size_t i = at; i < size; ++i) nuls += data[i] == 0;
        // Two more NULs after the last pair would be a whole name/value pair the parser dropped;
        // one NUL or unterminated tail bytes may remain.
        FUZZ_EXPECT(nuls < 2);
      }
      break;
    case vctl::kTftpData:
      // DATA, ACK and ERROR need the opcode plus a two-byte block or code, so four bytes.
      FUZZ_EXPECT(p.wellFormed == (size >= 4));
      if (p.wellFormed) {
        FUZZ_EXPECT(p.block == ((data[2] << 8) | data[3]));
        FUZZ_EXPECT(p.payload.size() == size - 4 &&
                    std::memcmp(p.payload.data(), data + 4, size - 4) == 0);
      }
      break;
    case vctl::kTftpAck: {
      FUZZ_EXPECT(p.wellFormed == (size >= 4));
      if (!p.wellFormed) break;
      FUZZ_EXPECT(p.block == ((data[2] << 8) | data[3]));
      // A built ACK parsed again must give back the same opcode and block.
      vctl::TftpPacket again = vctl::parseTftpPacket(vctl::tftpAckPacket(p.block));
      FUZZ_EXPECT(again.opcode == vctl::kTftpAck && again.block == p.block);
      break;
    }
    case vctl::kTftpError: {
      FUZZ_EXPECT(p.wellFormed == (size >= 4));
      if (!p.wellFormed) break;
      FUZZ_EXPECT(p.errorCode == ((data[2] << 8) | data[3]));
      FUZZ_EXPECT(p.errorMessage.size() <= size - 4);
      FUZZ_EXPECT(std::memcmp(p.errorMessage.data(), data + 4, p.errorMessage.size()) == 0);
      // The message ends at the first NUL or at the datagram's end: "\0\5\0\1hi\0x" gives "hi".
      FUZZ_EXPECT(4 + p.errorMessage.size() == size || data[4 + p.errorMessage.size()] == 0);
      std::string built = vctl::tftpErrorPacket(p.errorCode, p.errorMessage);
      vctl::TftpPacket again = vctl::parseTftpPacket(built);
      FUZZ_EXPECT(again.wellFormed && again.errorCode == p.errorCode &&
                  again.errorMessage == p.errorMessage);
      break;
    }
    default:
      FUZZ_EXPECT(!p.wellFormed);
      break;
  }
  if (p.opcode != vctl::kTftpData) FUZZ_EXPECT(p.payload.empty());
  return 0;
}
