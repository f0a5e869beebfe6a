// TFTP packets taken apart (requests with options, DATA, ACK, ERROR, broken
// ones) and the packets the server sends read back.
#include <gtest/gtest.h>

#include <string>

#include "tftp_packet.h"

namespace {

// Takes an explicit length so that embedded NULs stay in the string; a plain literal would stop at
// the first one.
std::string bytes(const char* text, size_t n) { return std::string(text, n); }

// Each row gives a raw packet and the fields the parser should produce. "\0001428" uses the octal
// escape \000 followed by the digits 1428; "\01428" would instead read \014 as one byte.
TEST(TftpPacket, PacketsTakenApart) {
  struct Row {
    const char* name;
    std::string packet;
    uint16_t opcode;
    bool wellFormed;
    const char* fileName;
    const char* mode;
    size_t options;
    uint16_t block;
    std::string payload;
    const char* errorMessage;
  };
  // A request is 2 opcode bytes, then name, NUL, mode, NUL; "rtems.hex" and "octet" give 2+9+1+5+1
  // = 18 bytes.
  const Row rows[] = {
      {"write request", bytes("\0\2rtems.hex\0octet\0", 18), 2, true, "rtems.hex", "octet", 0, 0,
       "", ""},
      {"mode lower-cased", bytes("\0\2a\0NetASCII\0", 13), 2, true, "a", "netascii", 0, 0, "", ""},
      {"read request", bytes("\0\1a\0octet\0", 10), 1, true, "a", "octet", 0, 0, "", ""},
      {"two options", bytes("\0\2a\0octet\0blksize\0001428\0tsize\0009\0", 31), 2, true, "a",
       "octet", 2, 0, "", ""},
      {"unfinished option left out", bytes("\0\2a\0octet\0blksize\0001428", 22), 2, true, "a",
       "octet", 0, 0, "", ""},
      {"empty name", bytes("\0\2\0octet\0", 9), 2, false, "", "", 0, 0, "", ""},
      {"mode without its NUL", bytes("\0\2a\0octet", 9), 2, false, "", "", 0, 0, "", ""},
      {"name without its NUL", bytes("\0\2abc", 5), 2, false, "", "", 0, 0, "", ""},
      {"DATA", bytes("\0\3\1\2xyz", 7), 3, true, "", "", 0, 0x102, "xyz", ""},
      {"empty last DATA", bytes("\0\3\0\7", 4), 3, true, "", "", 0, 7, "", ""},
      {"DATA without block number", bytes("\0\3\1", 3), 3, false, "", "", 0, 0, "", ""},
      {"ACK", bytes("\0\4\xff\xff", 4), 4, true, "", "", 0, 0xffff, "", ""},
      {"ERROR", bytes("\0\5\0\3disk full\0", 14), 5, true, "", "", 0, 0, "", "disk full"},
      {"ERROR without its NUL", bytes("\0\5\0\3disk", 8), 5, true, "", "", 0, 0, "", "disk"},
      {"ERROR too short", bytes("\0\5\0", 3), 5, false, "", "", 0, 0, "", ""},
      {"unknown opcode", bytes("\0\11abc", 5), 9, false, "", "", 0, 0, "", ""},
      {"one byte", bytes("\0", 1), 0, false, "", "", 0, 0, "", ""},
  };
  for (const Row& r : rows) {
    vctl::TftpPacket p = vctl::parseTftpPacket(r.packet);
    EXPECT_EQ(p.opcode, r.opcode) << r.name;
    EXPECT_EQ(p.wellFormed, r.wellFormed) << r.name;
    EXPECT_EQ(p.fileName, r.fileName) << r.name;
    EXPECT_EQ(p.mode, r.mode) << r.name;
    EXPECT_EQ(p.options.size(), r.options) << r.name;
    EXPECT_EQ(p.block, r.block) << r.name;
    EXPECT_EQ(p.payload, r.payload) << r.name;
    EXPECT_EQ(p.errorMessage, r.errorMessage) << r.name;
  }
  // Re-parses the two-option row to check that names and values keep their order.
  vctl::TftpPacket withOptions = vctl::parseTftpPacket(rows[3].packet);
  ASSERT_EQ(withOptions.options.size(), 2u);
  EXPECT_EQ(withOptions.options[0].first, "blksize");
  EXPECT_EQ(withOptions.options[0].second, "1428");
  EXPECT_EQ(withOptions.options[1].second, "9");
}

TEST(TftpPacket, ServerPacketsReadBack) {
  vctl::TftpPacket ack = vctl::parseTftpPacket(vctl::tftpAckPacket(0xbeef));
  EXPECT_EQ(ack.opcode, vctl::kTftpAck);
  EXPECT_EQ(ack.block, 0xbeef);
  // The expected 16 bytes are a 4-byte header, the 11 characters of "not waiting" and one NUL; the
  // text after the NUL is dropped.
  std::string error = vctl::tftpErrorPacket(2, bytes("not waiting\0tail", 16));
  EXPECT_EQ(error, bytes("\0\5\0\2not waiting\0", 16)) << "the text ends at its first NUL";
  vctl::TftpPacket e = vctl::parseTftpPacket(error);
  EXPECT_EQ(e.errorCode, 2);
  EXPECT_EQ(e.errorMessage, "not waiting");
}

}  // namespace
