// Running the transfer tools as real child processes under Wine: the exact
// command lines, the order of the checks, the exit-code judgement and the
// refusals made before anything starts.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "maintenance/transfer_tools.h"
#include "support/box_watcher.h"
#include "support/station_window.h"
#include "support/scratch_folder.h"
#include "support/shown_box.h"
#include "support/tool_folder.h"

using box_watcher::BoxWatcher;
using scratch_folder::ScratchFile;
using shown_box::SeenBox;
using station_window::RecordWindow;
using tool_folder::ToolFolder;

namespace {

// Every box about a missing path ends with this sentence.
const char kCheckPaths[] = ". Check the application paths in \"Tools | Options\".";

// The tools are called directly here, with files() as the local folder, and every box they show is
// collected for onlyBox.
class TransferTools : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.state().folders.exePath = toolFolder_.tools();
    window_.state().options.controllerIp = "127.0.0.1";
  }
  HWND window() const { return window_.hwnd(); }
  AppState& state() const { return window_.state(); }

  // Runs one tool the way its callers do, with every box answered.
  int run(bool ftp, const std::string& fileName, const std::string& remoteFolder = "/update") {
    BoxWatcher watcher;
    // Only the FTP upload takes a remote folder; the TFTP upload always uses "put".
    const int result = ftp ? runFtpUpload(window(), toolFolder_.files(), fileName, remoteFolder)
                           : runTftpUpload(window(), toolFolder_.files(), fileName);
    boxes_ = watcher.seen();
    return result;
  }
  // The one box the last run showed, as "caption: text".
  std::string onlyBox() const {
    if (boxes_.size() != 1) return "boxes shown: " + std::to_string(boxes_.size());
    EXPECT_EQ(boxes_[0].owner, window());
    EXPECT_EQ(boxes_[0].style, UINT(MB_ICONERROR | MB_OK)) << boxes_[0].text;
    return boxes_[0].caption + ": " + boxes_[0].text;
  }

  ToolFolder toolFolder_;
  RecordWindow window_{ScratchFile().path()};
  std::vector<SeenBox> boxes_;
};

TEST_F(TransferTools, ToolsReceiveTheirExactCommandLines) {
  toolFolder_.installTool("ncftpput.exe");
  toolFolder_.installTool("tftp.exe");
  toolFolder_.writeFile("vovede5084_axis8.hex");
  toolFolder_.writeFile("rtems-vovede.hex");

  // The message streamed on failure shows the box that explains a non-zero result.
  ASSERT_EQ(run(true, "vovede5084_axis8.hex", "/update"), 0) << onlyBox();
  EXPECT_TRUE(boxes_.empty()) << onlyBox();
  ASSERT_TRUE(toolFolder_.lastRun());
  // The FTP line is the quoted tool, the address, the remote folder and then the quoted local
  // path.
  EXPECT_EQ(toolFolder_.lastRun()->commandLine, "\"" + toolFolder_.tools() +
                                                    "ncftpput.exe\" 127.0.0.1 /update \"" +
                                                    toolFolder_.files() + "vovede5084_axis8.hex\"");

  ASSERT_EQ(run(false, "rtems-vovede.hex"), 0) << onlyBox();
  EXPECT_TRUE(boxes_.empty()) << onlyBox();
  // lastRun() now reports the TFTP run, the last one made.
  EXPECT_EQ(toolFolder_.lastRun()->commandLine, "\"" + toolFolder_.tools() +
                                                    "tftp.exe\" 127.0.0.1 put \"" +
                                                    toolFolder_.files() + "rtems-vovede.hex\"");
}

// Neither tool is installed and the file is also missing, yet the box names the tool, so the tool
// is checked before the local file.
TEST_F(TransferTools, MissingToolIsReportedBeforeTheLocalFileIsLookedAt) {
  for (bool ftp : {true, false}) {
    const std::string tool = toolFolder_.tools() + (ftp ? "ncftpput.exe" : "tftp.exe");
    EXPECT_EQ(run(ftp, "missing.hex"), 1);
    EXPECT_EQ(onlyBox(), "Error: File not found " + tool + kCheckPaths);
  }
}

// The "Test macro" wording is used for any missing local file, whatever its name.
TEST_F(TransferTools, MissingLocalFileIsATestMacroWhateverItIs) {
  toolFolder_.installTool("ncftpput.exe");
  toolFolder_.installTool("tftp.exe");
  EXPECT_EQ(run(true, "vovede5084.hex"), 1);
  EXPECT_EQ(onlyBox(),
            "Error: Test macro " + toolFolder_.files() + "vovede5084.hex not found" + kCheckPaths);
  EXPECT_EQ(run(false, "rtems-vovede.hex"), 1);
  EXPECT_EQ(onlyBox(), "Error: Test macro " + toolFolder_.files() + "rtems-vovede.hex not found" +
                           kCheckPaths);
  EXPECT_FALSE(toolFolder_.lastRun()) << "a tool was started";
}

// The tool's name is capitalised in the box, and the exit code is printed unsigned: an exit of
// 4294967295 is shown as that number, not as -1.
TEST_F(TransferTools, NonZeroExitCodeIsReportedWithTheToolsName) {
  toolFolder_.writeFile("a.hex");
  toolFolder_.installTool("ncftpput.exe", "exit 3");
  toolFolder_.installTool("tftp.exe", "exit 3");
  EXPECT_EQ(run(true, "a.hex"), 1);
  EXPECT_EQ(onlyBox(), "Error: Ncftpput returned error 3");
  EXPECT_EQ(run(false, "a.hex"), 1);
  EXPECT_EQ(onlyBox(), "Error: Tftp returned error 3");
  // Installing again under the same name replaces the tool's behaviour.
  toolFolder_.installTool("tftp.exe", "exit 4294967295");
  EXPECT_EQ(run(false, "a.hex"), 1);
  EXPECT_EQ(onlyBox(), "Error: Tftp returned error 4294967295");
}

// A file that is not a program makes process creation fail; only the prefix is compared because
// the error number comes from the system.
TEST_F(TransferTools, ToolThatCannotStartIsReportedWithTheSystemError) {
  toolFolder_.writeFile("a.hex");
  std::ofstream(toolFolder_.tools() + "tftp.exe", std::ios::binary) << "not a program";
  EXPECT_EQ(run(false, "a.hex"), 1);
  EXPECT_EQ(onlyBox().rfind("Error: CreateProcess() failed with error ", 0), 0u) << onlyBox();
}

// The whole command line may be at most 1039 characters, one short of the 1040 that the count in
// the box refers to.
TEST_F(TransferTools, CommandLineMustFitTheBufferWithItsTerminator) {
  toolFolder_.installTool("ncftpput.exe");
  toolFolder_.writeFile("a.hex");
  // The line with an empty remote folder, hence the two spaces after the address.
  const std::string fixedPart =
      "\"" + toolFolder_.tools() + "ncftpput.exe\" 127.0.0.1  \"" + toolFolder_.files() + "a.hex\"";
  // fitting is "/" plus 1039 - fixed - 1 letters, so fixed + fitting is exactly 1039; with a fixed
  // part of 100 characters it is "/" and 938 letters.
  const std::string fitting = "/" + std::string(1039 - fixedPart.size() - 1, 'f');

  ASSERT_EQ(run(true, "a.hex", fitting), 0) << onlyBox();
  ASSERT_TRUE(toolFolder_.lastRun());
  EXPECT_EQ(toolFolder_.lastRun()->commandLine, "\"" + toolFolder_.tools() +
                                                    "ncftpput.exe\" 127.0.0.1 " + fitting + " \"" +
                                                    toolFolder_.files() + "a.hex\"");
  EXPECT_EQ(toolFolder_.lastRun()->commandLine.size(), 1039u);
  // Removing the record of the first run means lastRun() below can only show a run started by the
  // second call.
  DeleteFileA((toolFolder_.tools() + "tool_record.txt").c_str());

  // One letter more makes 1040 characters, which is refused before any tool starts.
  EXPECT_EQ(run(true, "a.hex", fitting + "f"), 1);
  EXPECT_EQ(onlyBox(), "Error: Command line for " + toolFolder_.tools() +
                           "ncftpput.exe is too long: 1040 characters, at most 1039");
  EXPECT_FALSE(toolFolder_.lastRun()) << "the tool was started";
}

// The address goes into the command line unquoted, so white space, a double quote, an empty value
// or a leading dash is refused for both tools before anything starts.
TEST_F(TransferTools, AddressThatWouldChangeTheArgumentsIsRefused) {
  toolFolder_.installTool("ncftpput.exe");
  toolFolder_.installTool("tftp.exe");
  toolFolder_.writeFile("a.hex");
  const char kBlank[] =
      "Error: Invalid controller address: it must not contain white space or double quotes. "
      "Check the IP address in \"Tools | Options\".";
  const char kEmpty[] =
      "Error: Invalid controller address: it is empty. Check the IP address in "
      "\"Tools | Options\".";
  const char kDash[] =
      "Error: Invalid controller address: it must not start with \"-\". Check the IP address "
      "in \"Tools | Options\".";
  const struct {
    const char* address;
    const char* box;
  } rows[] = {
      {"127.0.0.1 -u admin", kBlank},
      {"127.0.0.1\t", kBlank},
      {"127.0.0.1\" \"x", kBlank},
      {"", kEmpty},
      {"-x", kDash},
      {"-", kDash},
  };
  // Each of the six addresses is tried with both tools, twelve runs in all, and none may start a
  // tool.
  for (const auto& row : rows) {
    state().options.controllerIp = row.address;
    for (bool ftp : {true, false}) {
      EXPECT_EQ(run(ftp, "a.hex"), 1) << "[" << row.address << "]";
      EXPECT_EQ(onlyBox(), row.box) << "[" << row.address << "]";
    }
  }
  EXPECT_FALSE(toolFolder_.lastRun()) << "a tool was started";
}

// An ended process can be opened by its id only while some handle still
// holds it: once the runner has closed its process and thread handles, the
// id leads nowhere.
bool processIsReleased(DWORD processId, DWORD withinMs) {
  // Polls every 20 ms; true as soon as the id cannot be opened, false once withinMs have passed
  // with it still open.
  const DWORD start = GetTickCount();
  for (;;) {
    HANDLE held = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId);
    if (held == nullptr) return true;
    // The probe's own handle is closed at once so it does not itself keep the ended process
    // reachable.
    CloseHandle(held);
    if (GetTickCount() - start > withinMs) return false;
    Sleep(20);
  }
}

// Both a clean exit and an error exit must leave no handle to the ended tool.
TEST_F(TransferTools, ChildHandlesAreClosedAfterEachRun) {
  toolFolder_.writeFile("a.hex");
  for (const char* behaviour : {"exit 0", "exit 3"}) {
    toolFolder_.installTool("tftp.exe", behaviour);
    // The result is not checked; only the release of the handles matters here.
    run(false, "a.hex");
    ASSERT_TRUE(toolFolder_.lastRun()) << behaviour;
    EXPECT_TRUE(processIsReleased(toolFolder_.lastRun()->processId, 5000))
        << behaviour << ": the ended tool is still held";
  }
}

}  // namespace
