// The transfer tools' command lines, the checks made before a tool starts,
// and the texts of the runner's messages.
#include <gtest/gtest.h>

#include <string>

#include "maintenance/tool_command_line.h"
#include "maintenance/transfer_messages.h"

namespace {

// Only the tool path and the local file are wrapped in double quotes. The address and the remote
// folder go bare, separated by single spaces, so a blank in a local path such as "d:\my macros\a
// b.vyr1" stays inside one argument.
TEST(ToolCommandLine, FtpLineQuotesTheToolAndTheLocalFileOnly) {
  EXPECT_EQ(ftpCommandLine("c:\\zel\\vovede_production\\ncftpput.exe", "192.168.1.20", "/update",
                           "c:\\zel\\vovede_production\\config\\vovede5084_axis8.hex"),
            "\"c:\\zel\\vovede_production\\ncftpput.exe\" 192.168.1.20 /update "
            "\"c:\\zel\\vovede_production\\config\\vovede5084_axis8.hex\"");
  EXPECT_EQ(ftpCommandLine("t.exe", "127.0.0.1", "/home/user", "d:\\my macros\\a b.vyr1"),
            "\"t.exe\" 127.0.0.1 /home/user \"d:\\my macros\\a b.vyr1\"");
}

// The TFTP line has the same shape, with the word put in the remote folder's place.
TEST(ToolCommandLine, TftpLineHasPutWhereTheRemoteFolderWouldBe) {
  EXPECT_EQ(tftpCommandLine("c:\\zel\\vovede_production\\tftp.exe", "192.168.1.20",
                            "c:\\zel\\vovede_production\\rtems\\rtems-vovede.hex"),
            "\"c:\\zel\\vovede_production\\tftp.exe\" 192.168.1.20 put "
            "\"c:\\zel\\vovede_production\\rtems\\rtems-vovede.hex\"");
}

TEST(ToolCommandLine, ToolsAreNamedByTheirFiles) {
  EXPECT_STREQ(kFtpTool.fileName, "ncftpput.exe");
  EXPECT_STREQ(kTftpTool.fileName, "tftp.exe");
}

// A line of 1039 characters fits and one of 1040 does not, so the buffer holds 1040 characters
// including the terminating zero. The empty line fits.
TEST(ToolCommandLine, ALineFitsTheBufferWithItsTerminator) {
  EXPECT_TRUE(fitsCommandLineBuffer(""));
  EXPECT_TRUE(fitsCommandLineBuffer(std::string(1039, 'x')));
  EXPECT_FALSE(fitsCommandLineBuffer(std::string(1040, 'x')));
  EXPECT_FALSE(fitsCommandLineBuffer(std::string(5000, 'x')));
}

struct AddressRow {
  const char* name;
  const char* address;
  AddressFault fault;
};

// The address goes bare onto the tool's command line. A blank or quote would split it there, and a
// leading dash would make the tool read it as an option, while a dash inside a name is allowed.
TEST(ToolCommandLine, AnAddressThatWouldChangeTheToolsArgumentsIsRefused) {
  const AddressRow rows[] = {
      {"dotted", "192.168.1.20", AddressFault::None},
      {"loopback", "127.0.0.1", AddressFault::None},
      {"host name", "controller-7", AddressFault::None},
      {"dash inside", "a-b", AddressFault::None},
      {"empty", "", AddressFault::Empty},
      {"option", "-x", AddressFault::LeadingDash},
      {"lone dash", "-", AddressFault::LeadingDash},
      {"double dash", "--help", AddressFault::LeadingDash},
      {"dash before address", "-127.0.0.1", AddressFault::LeadingDash},
      {"lone blank", " ", AddressFault::BlankOrQuote},
      {"blank inside", "127.0.0.1 -u root", AddressFault::BlankOrQuote},
      {"trailing blank", "127.0.0.1 ", AddressFault::BlankOrQuote},
      {"leading blank then dash", " -x", AddressFault::BlankOrQuote},
      {"tab", "127.0.0.1\t", AddressFault::BlankOrQuote},
      {"line feed", "127.0.0.1\n", AddressFault::BlankOrQuote},
      {"carriage return", "\r127.0.0.1", AddressFault::BlankOrQuote},
      {"vertical tab", "127.0\v.0.1", AddressFault::BlankOrQuote},
      {"form feed", "127.0.0.1\f", AddressFault::BlankOrQuote},
      {"double quote", "127.0.0.1\"", AddressFault::BlankOrQuote},
      {"quote and blank", "a\" \"b", AddressFault::BlankOrQuote},
  };
  // Per the rows, the blanks refused anywhere in the address are space, tab, line feed, carriage
  // return, vertical tab and form feed, along with the double quote. isUsableControllerAddress
  // must agree and return true only for None.
  for (const AddressRow& row : rows) {
    EXPECT_EQ(controllerAddressFault(row.address), row.fault) << row.name;
    EXPECT_EQ(isUsableControllerAddress(row.address), row.fault == AddressFault::None) << row.name;
  }
}

// Each message is compared whole. The tool names Ncftpput and Tftp follow from passing kFtpTool or
// kTftpTool.
TEST(TransferMessages, TextsAreExact) {
  EXPECT_EQ(toolMissingMessage("c:\\zel\\vovede_production\\ncftpput.exe"),
            "File not found c:\\zel\\vovede_production\\ncftpput.exe. Check the application "
            "paths in \"Tools | Options\".");
  EXPECT_EQ(localFileMissingMessage("c:\\zel\\vovede_production\\rtems\\rtems-vovede.hex"),
            "Test macro c:\\zel\\vovede_production\\rtems\\rtems-vovede.hex not found. Check the "
            "application paths in \"Tools | Options\".");
  EXPECT_EQ(createProcessFailedMessage(193), "CreateProcess() failed with error 193");
  EXPECT_EQ(toolTimedOutMessage(), "CreateProcess() took longer than 60 seconds to complete");
  EXPECT_EQ(toolFailedMessage(kFtpTool, 3), "Ncftpput returned error 3");
  EXPECT_EQ(toolFailedMessage(kTftpTool, 3), "Tftp returned error 3");
  // The exit code prints as an unsigned decimal number, so 0xC0000005 shows as 3221225477.
  EXPECT_EQ(toolFailedMessage(kTftpTool, 0xC0000005u), "Tftp returned error 3221225477");
}

// Each text is checked against an exact string and then searched for carriage returns and line
// feeds, so each message stays on one line. The length message names both the length and the 1039
// limit.
TEST(TransferMessages, MendedFailuresAreOneLineEach) {
  const std::string texts[] = {
      exitCodeUnreadableMessage("c:\\p\\tftp.exe", 6),
      commandLineTooLongMessage("c:\\p\\tftp.exe", 1040),
      unusableAddressMessage(AddressFault::BlankOrQuote),
      unusableAddressMessage(AddressFault::Empty),
      unusableAddressMessage(AddressFault::LeadingDash),
  };
  EXPECT_EQ(texts[0], "Unable to read the exit code of c:\\p\\tftp.exe, error: 6");
  EXPECT_EQ(texts[1],
            "Command line for c:\\p\\tftp.exe is too long: 1040 characters, at most 1039");
  EXPECT_EQ(texts[2],
            "Invalid controller address: it must not contain white space or double quotes. "
            "Check the IP address in \"Tools | Options\".");
  EXPECT_EQ(
      texts[3],
      "Invalid controller address: it is empty. Check the IP address in \"Tools | Options\".");
  EXPECT_EQ(texts[4],
            "Invalid controller address: it must not start with \"-\". Check the IP address in "
            "\"Tools | Options\".");
  for (const std::string& text : texts)
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
}

// One way a tool can end: the verdict from waiting for it, the error from reading its exit status,
// and the result and message the runner must give.
struct ToolEndRow {
  const char* name;
  ChildVerdict verdict;
  uint32_t readError;
  int result;
  const char* message;
};

// Every way a tool can end, and what the runner returns and shows for it.
TEST(TransferMessages, EveryToolEndHasItsResultAndBox) {
  // A time-out gives the time-out message whether the status was kStillActive or 0. An unreadable
  // status reports readError rather than the verdict's exit status. Only success gives 0 and an
  // empty message.
  const ToolEndRow rows[] = {
      {"succeeded", {ChildOutcome::Succeeded, 0}, 0, 0, ""},
      {"failed", {ChildOutcome::Failed, 3}, 0, 1, "Tftp returned error 3"},
      {"timed out",
       {ChildOutcome::TimedOut, kStillActive},
       0,
       1,
       "CreateProcess() took longer than 60 seconds to complete"},
      {"timed out after exit",
       {ChildOutcome::TimedOut, 0},
       0,
       1,
       "CreateProcess() took longer than 60 seconds to complete"},
      {"status unreadable",
       {ChildOutcome::StatusUnreadable, 0},
       6,
       1,
       "Unable to read the exit code of c:\\p\\tftp.exe, error: 6"},
      {"status unreadable, access",
       {ChildOutcome::StatusUnreadable, kStillActive},
       5,
       1,
       "Unable to read the exit code of c:\\p\\tftp.exe, error: 5"},
  };
  for (const ToolEndRow& row : rows) {
    // The runner is given the tool and its path, and the unreadable-status message quotes that
    // path.
    const ToolEnd end = judgeToolEnd(kTftpTool, "c:\\p\\tftp.exe", row.verdict, row.readError);
    EXPECT_EQ(end.result, row.result) << row.name;
    EXPECT_EQ(end.message, row.message) << row.name;
  }
}

}  // namespace
