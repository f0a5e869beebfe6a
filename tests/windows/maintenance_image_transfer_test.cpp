// Sending an image to the boot monitor: the standard image without a dialog
// in normal operation; in developer mode the file-open dialog as the station
// sets it up, driven the way an operator would, and the folder it remembers.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "maintenance/image_transfer.h"
#include "support/box_watcher.h"
#include "support/station_window.h"
#include "support/file_dialog_driver.h"
#include "support/scratch_folder.h"
#include "support/shown_box.h"
#include "support/tool_folder.h"

using box_watcher::BoxWatcher;
using file_dialog_driver::DialogView;
using file_dialog_driver::FileDialogDriver;
using scratch_folder::ScratchFile;
using shown_box::SeenBox;
using station_window::RecordWindow;
using tool_folder::ToolFolder;

namespace {

// Each test gets a fresh tool folder and station record; SetUp points the station at them, with
// the standard image looked up under files()+"rtems\\" and a start folder that the transfer may
// replace in lastUsedPath.
class ImageTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tools are started from this folder, so every command line checked by tftpLine begins with
    // it.
    state().folders.exePath = toolFolder_.tools();
    state().options.controllerIp = "127.0.0.1";
    state().folders.rtemsPath = toolFolder_.files() + "rtems\\";
    startFolder_ = toolFolder_.files() + "start\\";
    // The folder has to exist for the dialog to open in it; DeveloperModeSendsTheChosenFile
    // compares the dialog's folder with it.
    CreateDirectoryA(startFolder_.c_str(), nullptr);
    // Starting from a known folder lets each test tell whether the transfer replaced lastUsedPath
    // or left it alone.
    state().folders.lastUsedPath = startFolder_;
    toolFolder_.installTool("tftp.exe");
  }
  AppState& state() const { return window_.state(); }

  // Transfers with the dialog (if one opens) answered by `choose` ("" cancels).
  int transfer(const std::string& choose) {
    // The watcher and the driver are made before the call so they catch any box or dialog it
    // opens; both are read out only after it returns.
    BoxWatcher watcher;
    FileDialogDriver driver(choose);
    const int result = transferBootImage(window_.hwnd(), "rtems-vovede.hex");
    dialog_ = driver.finish();
    boxes_ = watcher.seen();
    return result;
  }
  // The one box the last transfer showed, as "caption: text".
  std::string onlyBox() const {
    // Returning the count instead of the box text makes a failed comparison show how many boxes
    // appeared; with no box, boxes_[0] is never read.
    if (boxes_.size() != 1) return "boxes shown: " + std::to_string(boxes_.size());
    EXPECT_EQ(boxes_[0].owner, window_.hwnd());
    EXPECT_EQ(boxes_[0].style, UINT(MB_ICONERROR | MB_OK)) << boxes_[0].text;
    return boxes_[0].caption + ": " + boxes_[0].text;
  }
  std::string tftpLine(const std::string& localPath) const {
    return "\"" + toolFolder_.tools() + "tftp.exe\" 127.0.0.1 put \"" + localPath + "\"";
  }

  // Declared before window_, so the tool folder exists before the record window is built.
  ToolFolder toolFolder_;
  RecordWindow window_{ScratchFile().path()};
  std::string startFolder_;
  DialogView dialog_;
  std::vector<SeenBox> boxes_;
};

TEST_F(ImageTransfer, NormalModeSendsTheStandardImageWithoutAsking) {
  const std::string image = toolFolder_.writeFile("rtems\\rtems-vovede.hex");
  EXPECT_EQ(transfer(""), 0);
  EXPECT_FALSE(dialog_.found) << "a dialog was shown";
  // The streamed text is evaluated only when the expectation fails, that is when a box was seen,
  // so boxes_[0] exists then.
  EXPECT_TRUE(boxes_.empty()) << boxes_[0].text;
  // ASSERT stops the test here, so the next line never dereferences an empty lastRun().
  ASSERT_TRUE(toolFolder_.lastRun());
  EXPECT_EQ(toolFolder_.lastRun()->commandLine, tftpLine(image));
  EXPECT_EQ(state().folders.lastUsedPath, startFolder_);
}

// No image is written, so the call must fail with the path it looked for and start no tool.
TEST_F(ImageTransfer, NormalModeReportsAMissingStandardImage) {
  EXPECT_EQ(transfer(""), 1);
  EXPECT_EQ(onlyBox(), "Error: Test macro " + toolFolder_.files() +
                           "rtems\\rtems-vovede.hex not found. Check the application paths "
                           "in \"Tools | Options\".");
  EXPECT_FALSE(toolFolder_.lastRun());
}

TEST_F(ImageTransfer, DeveloperModeSendsTheChosenFileAndRemembersItsFolder) {
  state().options.developerMode = true;
  const std::string chosen = toolFolder_.writeFile("images\\test\\fw2.hex");
  EXPECT_EQ(transfer(chosen), 0);

  ASSERT_TRUE(dialog_.found);
  EXPECT_FALSE(dialog_.refused);
  EXPECT_EQ(dialog_.caption, "Open") << "the dialog's own title";
  // The dialog reports its folder without the trailing backslash that startFolder_ carries.
  EXPECT_EQ(dialog_.folder + "\\", startFolder_);
  EXPECT_EQ(dialog_.fileName, "");
  EXPECT_EQ(dialog_.filter, "S-Record Files (*.hex)");
  EXPECT_EQ(dialog_.filterList, "S-Record Files (*.hex)|Text Files (*.txt)|All Files (*.*)");

  ASSERT_TRUE(toolFolder_.lastRun());
  EXPECT_EQ(toolFolder_.lastRun()->commandLine, tftpLine(chosen));
  // The remembered folder is the chosen file's folder with a trailing backslash:
  // files()+"images\\test\\" for images\\test\\fw2.hex.
  EXPECT_EQ(state().folders.lastUsedPath, toolFolder_.files() + "images\\test\\");
  EXPECT_TRUE(boxes_.empty()) << boxes_[0].text;
}

TEST_F(ImageTransfer, DeveloperModeCancelledSendsNothing) {
  state().options.developerMode = true;
  // The standard image exists, so a result of 1 shows that a cancelled dialog does not fall back
  // to it.
  toolFolder_.writeFile("rtems\\rtems-vovede.hex");
  EXPECT_EQ(transfer(""), 1);
  EXPECT_TRUE(dialog_.found);
  EXPECT_FALSE(toolFolder_.lastRun()) << "a tool was started";
  EXPECT_EQ(state().folders.lastUsedPath, startFolder_);
  EXPECT_TRUE(boxes_.empty()) << boxes_[0].text;
}

TEST_F(ImageTransfer, DeveloperModeDialogRefusesAFileThatDoesNotExist) {
  state().options.developerMode = true;
  toolFolder_.writeFile("images\\fw2.hex");
  EXPECT_EQ(transfer(toolFolder_.files() + "images\\missing.hex"), 1);
  EXPECT_TRUE(dialog_.refused) << "the dialog took a missing file";
  EXPECT_FALSE(toolFolder_.lastRun()) << "a tool was started";
  EXPECT_EQ(state().folders.lastUsedPath, startFolder_);
  EXPECT_TRUE(boxes_.empty()) << boxes_[0].text;
}

// The tool exits with 3, yet the chosen folder is still stored: remembering it does not depend on
// the transfer's result.
TEST_F(ImageTransfer, DeveloperModeRemembersTheFolderEvenWhenTheTransferFails) {
  state().options.developerMode = true;
  toolFolder_.installTool("tftp.exe", "exit 3");
  const std::string chosen = toolFolder_.writeFile("images\\fw3.hex");
  EXPECT_EQ(transfer(chosen), 1);
  EXPECT_EQ(onlyBox(), "Error: Tftp returned error 3");
  EXPECT_EQ(state().folders.lastUsedPath, toolFolder_.files() + "images\\");
}

TEST(LastUsedPath, IsReplacedByACopyOfTheFolder) {
  AppState state;
  std::string folder = "D:\\images\\test\\";
  setLastUsedPath(&state, folder);
  // Clearing the caller's string afterwards shows that the state holds its own copy.
  folder.clear();
  EXPECT_EQ(state.folders.lastUsedPath, "D:\\images\\test\\");
}

}  // namespace
