// The transfer tools' command lines, the checks made before a tool starts,
// and the texts of the runner's messages.
#include <gtest/gtest.h>

#include <string>

#include "maintenance/tool_command_line.h"
#include "maintenance/transfer_messages.h"

namespace {

TEST(ToolCommandLine, FtpLineQuotesTheToolAndTheLocalFileOnly) {
  EXPECT_EQ(ftpCommandLine("c:\\zel\\vovede_production\\ncftpput.exe", "192.168.1.20", "/update",
                           "c:\\zel\\vovede_production\\config\\vovede5084_axis8.hex"),
            "\"c:\\zel\\vovede_production\\ncftpput.exe\" 192.168.1.20 /update "
            "\"c:\\zel\\vovede_production\\config\\vovede5084_axis8.hex\"");
  EXPECT_EQ(ftpCommandLine("t.exe", "127.0.0.1", "/home/user", "d:\\my macros\\a b.vyr1"),
            "\"t.exe\" 127.0.0.1 /home/user \"d:\\my macros\\a b.vyr1\"");
}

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

TEST(ToolCommandLine, ALineFitsTheBufferWithItsTerminator) {
  EXPECT_TRUE(fitsCommandLineBuffer(""));
  EXPECT_TRUE(fitsCommandLineBuffer(std::string(1039, 'x')));
  EXPECT_FALSE(fitsCommandLineBuffer(std::string(1040, 'x')));
  EXPECT_FALSE(fitsCommandLineBuffer(std::string(5000, 'x')));
}

struct AddressRow {
  const char* name;
  const char* address;
  bool usable;
};

TEST(ToolCommandLine, AnAddressWithBlanksOrQuotesIsRefused) {
  const AddressRow rows[] = {
      {"dotted", "192.168.1.20", true},
      {"loopback", "127.0.0.1", true},
      {"host name", "controller-7", true},
      {"blank inside", "127.0.0.1 -u root", false},
      {"trailing blank", "127.0.0.1 ", false},
      {"tab", "127.0.0.1\t", false},
      {"line feed", "127.0.0.1\n", false},
      {"carriage return", "\r127.0.0.1", false},
      {"double quote", "127.0.0.1\"", false},
      {"quote and blank", "a\" \"b", false},
  };
  for (const AddressRow& row : rows)
    EXPECT_EQ(isUsableControllerAddress(row.address), row.usable) << row.name;
}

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
  EXPECT_EQ(toolFailedMessage(kTftpTool, 0xC0000005u), "Tftp returned error 3221225477");
}

TEST(TransferMessages, MendedFailuresAreOneLineEach) {
  const std::string texts[] = {
      exitCodeUnreadableMessage("c:\\p\\tftp.exe", 6),
      commandLineTooLongMessage("c:\\p\\tftp.exe", 1040),
      unusableAddressMessage(),
  };
  EXPECT_EQ(texts[0], "Unable to read the exit code of c:\\p\\tftp.exe, error: 6");
  EXPECT_EQ(texts[1], "Command line for c:\\p\\tftp.exe is too long: 1040 characters, at most 1039");
  EXPECT_EQ(texts[2],
            "Invalid controller address: it must not contain white space or double quotes. "
            "Check the IP address in \"Tools | Options\".");
  for (const std::string& text : texts) EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
}

}  // namespace
