// The platform-free protocol pieces of the simulation libraries and tools:
// the TFTP sender's packets, netascii and block sequence, FTP reply lines
// and the passive-mode address, and the motion endpoint's reply lines.
#include <gtest/gtest.h>

#include <string>

#include "expect/ftp_passive_replies.h"
#include "ftp_replies.h"
#include "motion_protocol.h"
#include "tftp_put.h"

namespace {

// The (pointer, size) constructor keeps embedded NULs that a plain literal would cut off at the
// first one.
std::string bytes(const char* text, size_t size) { return std::string(text, size); }

TEST(SimTftpPackets, NetasciiKeepsCrLfAndEscapesLoneEnds) {
  struct Row {
    const char* name;
    std::string in, out;
  } rows[] = {
      {"LfBecomesCrLf", "a\nb\n", "a\r\nb\r\n"},          {"CrLfStays", "a\r\nb\r\n", "a\r\nb\r\n"},
      {"LoneCrBecomesCrNul", "a\rb", bytes("a\r\0b", 4)}, {"CrAtTheEnd", "a\r", bytes("a\r\0", 3)},
      {"CrCrLf", "\r\r\n", bytes("\r\0\r\n", 4)},         {"Empty", "", ""},
  };
  // LF becomes CR LF, an existing CR LF is kept, and a lone CR becomes CR NUL. In CrCrLf the first
  // CR is lone and the second one starts a CR LF.
  for (const Row& row : rows) EXPECT_EQ(tools::toNetascii(row.in), row.out) << row.name;
}

TEST(SimTftpPackets, WriteRequestAndErrorAreLaidOutAsTheRfcSays) {
  // 28 bytes = 2-byte opcode 2 + 16-byte name + NUL + 8-byte "netascii" + NUL. The octet form for
  // "a" is 2 + 1 + 1 + 5 + 1 = 10.
  EXPECT_EQ(tools::writeRequest("rtems-vovede.hex", true),
            bytes("\0\2rtems-vovede.hex\0netascii\0", 28));
  EXPECT_EQ(tools::writeRequest("a", false), bytes("\0\2a\0octet\0", 10));
  // 14 bytes = opcode 5 + error code 0 in two bytes + 9 bytes of text + NUL.
  EXPECT_EQ(tools::errorPacket(0, "timed out"), bytes("\0\5\0\0timed out\0", 14));
}

TEST(SimTftpPackets, OnlyWellFormedAcksAndErrorsAreRead) {
  struct Row {
    const char* name;
    std::string packet;
    bool valid;
    uint16_t opcode, number;
    const char* text;
  } rows[] = {
      {"Ack", bytes("\0\4\1\2", 4), true, 4, 0x0102, ""},
      {"AckTooLong", bytes("\0\4\0\1x", 5), false, 4, 1, ""},
      {"Short", bytes("\0\4\0", 3), false, 0, 0, ""},
      {"Error", bytes("\0\5\0\2not waiting\0", 16), true, 5, 2, "not waiting"},
      {"ErrorWithoutEnd", bytes("\0\5\0\1cut", 7), true, 5, 1, "cut"},
      {"Data", bytes("\0\3\0\1abc", 7), true, 3, 1, ""},
      {"UnknownOpcode", bytes("\0\11\0\1", 4), false, 9, 1, ""},
  };
  // An ack must be exactly four bytes and anything under four is invalid. Error text needs no
  // closing NUL, and an unknown opcode is invalid; the fields are compared only for valid rows.
  for (const Row& row : rows) {
    tools::Packet packet = tools::parsePacket(row.packet.data(), row.packet.size());
    EXPECT_EQ(packet.valid, row.valid) << row.name;
    if (!row.valid) continue;
    EXPECT_EQ(packet.opcode, row.opcode) << row.name;
    EXPECT_EQ(packet.number, row.number) << row.name;
    EXPECT_EQ(packet.text, row.text) << row.name;
  }
}

tools::Packet ack(uint16_t block) {
  // The block number goes big-endian into bytes 2 and 3 after the ack opcode.
  std::string p = {0, 4, static_cast<char>(block >> 8), static_cast<char>(block & 0xff)};
  return tools::parsePacket(p.data(), p.size());
}

TEST(SimTftpPut, BlocksEndWithAShortOneEvenWhenEmpty) {
  struct Row {
    size_t size, blocks, lastBlockBytes;
  } rows[] = {{0, 1, 0}, {1, 1, 1}, {511, 1, 511}, {512, 2, 0}, {1025, 3, 1}, {1536, 4, 0}};
  // Blocks hold 512 bytes and the last one must be shorter. 512 bytes make one full block plus an
  // empty one (2), 1025 make two full blocks plus 1 byte (3), and 1536 make three full blocks plus
  // an empty fourth.
  for (const Row& row : rows) {
    tools::PutTransfer put = tools::startPut("x", std::string(row.size, 'a'), false);
    EXPECT_EQ(put.blocks, row.blocks) << row.size;
    // Setting waitingFor to the block count makes pendingPacket return the last data block, 4
    // header bytes plus its data.
    put.waitingFor = put.blocks;
    EXPECT_EQ(tools::pendingPacket(put).size(), 4 + row.lastBlockBytes) << row.size;
  }
}

TEST(SimTftpPut, AdvancesOnlyOnTheAwaitedAck) {
  tools::PutTransfer put = tools::startPut("img.hex", std::string(600, 'x'), false);
  EXPECT_EQ(tools::pendingPacket(put), put.request) << "first the write request";
  EXPECT_EQ(tools::onPeerPacket(put, ack(1)), tools::Step::Ignore) << "not yet";
  // Ack 0 answers the write request. 600 bytes then go out as block 1 with 512 bytes and block 2
  // with 600 - 512 = 88 bytes.
  EXPECT_EQ(tools::onPeerPacket(put, ack(0)), tools::Step::SendNext);
  EXPECT_EQ(tools::pendingPacket(put), bytes("\0\3\0\1", 4) + std::string(512, 'x'));
  EXPECT_EQ(tools::onPeerPacket(put, ack(0)), tools::Step::Ignore)
      << "a duplicate is not answered again";
  EXPECT_EQ(tools::onPeerPacket(put, ack(1)), tools::Step::SendNext);
  EXPECT_EQ(tools::pendingPacket(put), bytes("\0\3\0\2", 4) + std::string(88, 'x'));
  EXPECT_EQ(tools::onPeerPacket(put, ack(2)), tools::Step::Done);
  EXPECT_EQ(tools::onPeerPacket(put, ack(2)), tools::Step::Ignore) << "after the end";
}

TEST(SimTftpPut, ErrorsAndStrayPacketsEndIt) {
  tools::PutTransfer put = tools::startPut("img.hex", "x", false);
  std::string error = bytes("\0\5\0\2no\0", 7);
  EXPECT_EQ(tools::onPeerPacket(put, tools::parsePacket(error.data(), error.size())),
            tools::Step::PeerError);
  std::string data = bytes("\0\3\0\1a", 5);
  // A data packet from the peer during a put ends the transfer as Broken.
  EXPECT_EQ(tools::onPeerPacket(put, tools::parsePacket(data.data(), data.size())),
            tools::Step::Broken);
}

TEST(SimTftpPut, BlockNumbersWrapAfter65535) {
  // 65537 blocks of 512 bytes carry the block numbers past 65535.
  tools::PutTransfer put = tools::startPut("big.hex", std::string(65537 * 512, 'b'), false);
  // Jumps straight to the wrap instead of sending 65535 blocks first.
  put.waitingFor = 65535;
  EXPECT_EQ(tools::onPeerPacket(put, ack(65535)), tools::Step::SendNext);
  EXPECT_EQ(tools::pendingPacket(put).substr(0, 4), bytes("\0\3\0\0", 4))
      << "block 65536 goes out as 0";
  EXPECT_EQ(tools::onPeerPacket(put, ack(0)), tools::Step::SendNext);
}

TEST(SimFtpReplies, SingleAndMultiLineReplies) {
  tools::ReplyReader reader;
  tools::Reply reply;
  EXPECT_TRUE(tools::addReplyLine(reader, "220 ready", &reply));
  EXPECT_EQ(reply.code, 220);
  // A "211-" line opens a multi-line reply that only a line starting "211 " closes; until then
  // each call returns false.
  EXPECT_FALSE(tools::addReplyLine(reader, "211-Features:", &reply));
  EXPECT_FALSE(tools::addReplyLine(reader, " PASV", &reply));
  EXPECT_FALSE(tools::addReplyLine(reader, "226 inside the text", &reply))
      << "another code does not end it";
  EXPECT_FALSE(tools::addReplyLine(reader, "211-still going", &reply));
  EXPECT_TRUE(tools::addReplyLine(reader, "211 End", &reply));
  EXPECT_EQ(reply.code, 211);
  EXPECT_EQ(reply.text, "211 End");
  // A line without a known code still counts as a complete reply, with code 0.
  EXPECT_TRUE(tools::addReplyLine(reader, "hello there", &reply));
  EXPECT_EQ(reply.code, 0) << "not FTP";
  EXPECT_TRUE(tools::addReplyLine(reader, "999 x", &reply));
  EXPECT_EQ(reply.code, 0) << "no such code";
  EXPECT_TRUE(tools::addReplyLine(reader, "230", &reply));
  EXPECT_EQ(reply.code, 230) << "a bare code";
}

TEST(SimFtpReplies, PassiveAddressAndPort) {
  // An empty text from misread means parsePassiveReply read every case as expected.
  EXPECT_EQ(ftp_passive_replies::misread(tools::parsePassiveReply), "");
}

TEST(SimMotionReplies, OkErrAndAnythingElse) {
  struct Row {
    const char* line;
    bool ok;
    int32_t code;
    size_t values;
    const char* message;
  } rows[] = {{"ok", true, 0, 0, ""},
              {"ok 5", true, 0, 1, ""},
              {"ok 104 1 0 2", true, 0, 4, ""},
              {"err -3 bad handle", false, -3, 0, "bad handle"},
              {"err -2", false, -2, 0, ""},
              {"err 3 positive", false, -1, 0,
               "the controller's answer 'err 3 positive' was not understood"},
              {"okay", false, -1, 0, "the controller's answer 'okay' was not understood"},
              {"", false, -1, 0, "the controller's answer '' was not understood"}};
  // "err" needs a negative code. A positive code, or any line starting with neither ok nor err,
  // gives code -1 and a message quoting the line.
  for (const Row& row : rows) {
    kvsim::MotionReply reply = kvsim::parseMotionReply(row.line);
    EXPECT_EQ(reply.ok, row.ok) << row.line;
    EXPECT_EQ(reply.values.size(), row.values) << row.line;
    if (row.ok) continue;
    EXPECT_EQ(reply.code, row.code) << row.line;
    EXPECT_EQ(reply.message, row.message) << row.line;
  }
}

TEST(SimMotionReplies, NumbersAreReadStrictly) {
  int32_t i = 0;
  uint32_t u = 0;
  double d = 0;
  // Both ends of the 32-bit ranges are accepted, one past them is refused, and so is trailing text
  // such as "12x".
  EXPECT_TRUE(kvsim::parseInt32("-2147483648", &i));
  EXPECT_EQ(i, INT32_MIN);
  EXPECT_FALSE(kvsim::parseInt32("2147483648", &i));
  EXPECT_FALSE(kvsim::parseInt32("12x", &i));
  EXPECT_TRUE(kvsim::parseUint32("4294967295", &u));
  EXPECT_EQ(u, UINT32_MAX);
  EXPECT_FALSE(kvsim::parseUint32("4294967296", &u));
  EXPECT_FALSE(kvsim::parseUint32("-1", &u));
  // formatMotionDouble writes enough digits for the text to read back as exactly the same double.
  EXPECT_TRUE(kvsim::parseFiniteDouble(kvsim::formatMotionDouble(0.1), &d));
  EXPECT_EQ(d, 0.1) << "doubles travel exactly";
  EXPECT_FALSE(kvsim::parseFiniteDouble("nan", &d));
  EXPECT_FALSE(kvsim::parseFiniteDouble("1e999", &d));
}

TEST(SimMotionReplies, CommandTextIsOneLine) {
  // Command text must be non-null, non-empty, free of CR and LF, and at most 1000 characters long.
  EXPECT_TRUE(kvsim::commandTextFits("5084_310_test.vyr1"));
  EXPECT_FALSE(kvsim::commandTextFits(nullptr));
  EXPECT_FALSE(kvsim::commandTextFits(""));
  EXPECT_FALSE(kvsim::commandTextFits("a\nb"));
  EXPECT_FALSE(kvsim::commandTextFits("a\rb"));
  EXPECT_TRUE(kvsim::commandTextFits(std::string(1000, 'm').c_str()));
  EXPECT_FALSE(kvsim::commandTextFits(std::string(1001, 'm').c_str()));
}

}  // namespace
