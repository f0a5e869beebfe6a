// Fuzzes the TFTP packet parser: any datagram gives fields that lie within
// it (names and texts without NUL, found where the layout puts them), and
// the packets the server builds from them read back the same.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "tftp_packet.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

bool noNul(const std::string& s) { return s.find('\0') == std::string::npos; }

// The bytes at `at` are `s` followed by a NUL; advances past them.
bool stringAt(const uint8_t* data, size_t size, size_t* at, const std::string& s, bool lowerCased) {
  if (*at + s.size() + 1 > size || data[*at + s.size()] != 0) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = static_cast<char>(data[*at + i]);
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
    check(p.opcode == 0 && !p.wellFormed);
    return 0;
  }
  check(p.opcode == ((data[0] << 8) | data[1]));
  check(noNul(p.fileName) && noNul(p.mode) && noNul(p.errorMessage));
  switch (p.opcode) {
    case vctl::kTftpRrq:
    case vctl::kTftpWrq:
      if (!p.wellFormed) {
        check(p.fileName.empty() && p.mode.empty() && p.options.empty());
        break;
      }
      {
        size_t at = 2;
        check(!p.fileName.empty());
        check(stringAt(data, size, &at, p.fileName, false));
        check(stringAt(data, size, &at, p.mode, true));
        for (const auto& o : p.options) {
          check(noNul(o.first) && noNul(o.second));
          check(stringAt(data, size, &at, o.first, false));
          check(stringAt(data, size, &at, o.second, false));
        }
        // What is left cannot hold another complete pair.
        size_t nuls = 0;
        for (size_t i = at; i < size; ++i) nuls += data[i] == 0;
        check(nuls < 2);
      }
      break;
    case vctl::kTftpData:
      check(p.wellFormed == (size >= 4));
      if (p.wellFormed) {
        check(p.block == ((data[2] << 8) | data[3]));
        check(p.payload.size() == size - 4 &&
              std::memcmp(p.payload.data(), data + 4, size - 4) == 0);
      }
      break;
    case vctl::kTftpAck: {
      check(p.wellFormed == (size >= 4));
      if (!p.wellFormed) break;
      check(p.block == ((data[2] << 8) | data[3]));
      vctl::TftpPacket again = vctl::parseTftpPacket(vctl::tftpAckPacket(p.block));
      check(again.opcode == vctl::kTftpAck && again.block == p.block);
      break;
    }
    case vctl::kTftpError: {
      check(p.wellFormed == (size >= 4));
      if (!p.wellFormed) break;
      check(p.errorCode == ((data[2] << 8) | data[3]));
      check(p.errorMessage.size() <= size - 4);
      check(std::memcmp(p.errorMessage.data(), data + 4, p.errorMessage.size()) == 0);
      check(4 + p.errorMessage.size() == size || data[4 + p.errorMessage.size()] == 0);
      std::string built = vctl::tftpErrorPacket(p.errorCode, p.errorMessage);
      vctl::TftpPacket again = vctl::parseTftpPacket(built);
      check(again.wellFormed && again.errorCode == p.errorCode &&
            again.errorMessage == p.errorMessage);
      break;
    }
    default:
      check(!p.wellFormed);
      break;
  }
  if (p.opcode != vctl::kTftpData) check(p.payload.empty());
  return 0;
}
