// The stand-in ncftpput.exe's reading of a passive reply's group: six plain
// decimal numbers up to 255. A number that a 32-bit conversion would wrap
// (and that the reading used to take as its remainder), a sign or a blank
// make it unreadable.
#include <gtest/gtest.h>

#include "ftp_replies.h"

namespace {

TEST(FtpPassiveReply, GroupIsSixPlainNumbersUpTo255) {
  struct Row {
    const char* text;
    bool ok;
    uint32_t address;
    uint16_t port;
  } rows[] = {
      {"227 Entering Passive Mode (127,0,0,1,200,10)", true, 0x7f000001, 51210},
      {"227 Entering Passive Mode (127,000,000,001,004,001).", true, 0x7f000001, 1025},
      {"227 Entering Passive Mode (127,0,0,1,4294967297,1)", false, 0, 0},
      {"227 Entering Passive Mode (127,0,0,1,4294967552,1)", false, 0, 0},
      {"227 Entering Passive Mode (127,0,0,1,-4294967295,1)", false, 0, 0},
      {"227 Entering Passive Mode (127,0,0,1,-0,1)", false, 0, 0},
      {"227 Entering Passive Mode (127,+0,0,1,4,1)", false, 0, 0},
      {"227 Entering Passive Mode (127, 0,0,1,4,1)", false, 0, 0},
      {"227 Entering Passive Mode (127,0,0,1,4,1 )", false, 0, 0},
      {"227 Entering Passive Mode (127,0,0,1,4,1", false, 0, 0},
      {"227 Entering Passive Mode (127,0,0,1,4,1,9)", false, 0, 0},
      {"227 Entering Passive Mode (1270,0,0,1,4,1)", false, 0, 0},
  };
  for (const Row& row : rows) {
    uint32_t address = 0;
    uint16_t port = 0;
    EXPECT_EQ(tools::parsePassiveReply(row.text, &address, &port), row.ok) << row.text;
    if (!row.ok) continue;
    EXPECT_EQ(address, row.address) << row.text;
    EXPECT_EQ(port, row.port) << row.text;
  }
}

}  // namespace
