// The stand-in ncftpput.exe's reading of a passive reply's group, under the
// sanitizers, against the replies of tests/expect (the Windows tests run the
// same replies through the tool's own build).
#include <gtest/gtest.h>

#include "expect/ftp_passive_replies.h"
#include "ftp_replies.h"

namespace {

TEST(FtpPassiveReply, GroupIsSixPlainNumbersUpTo255) {
  EXPECT_EQ(ftp_passive_replies::misread(tools::parsePassiveReply), "");
}

}  // namespace
