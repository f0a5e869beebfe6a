// "Get RTEMS Version": the first line of version.txt in the firmware-images
// folder shown in a box, read in text mode, at most 79 characters; the
// file is closed before the box shows; the error box names the full path of
// a missing file.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "maintenance/firmware_version.h"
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

class FirmwareVersion : public ::testing::Test {
 protected:
  void SetUp() override { window_.state().folders.rtemsPath = toolFolder_.files() + "rtems\\"; }

  // The one box shown, as "caption: text". While it is up, the version file
  // must be closed again: only then can it be opened without sharing.
  std::string show() {
    const std::string path = window_.state().folders.rtemsPath + "version.txt";
    std::atomic<bool> fileClosed{false};
    BoxWatcher watcher({"Error", "VYR-ETH Firmware"}, [&] {
      HANDLE alone = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
      fileClosed = alone != INVALID_HANDLE_VALUE;
      if (fileClosed) CloseHandle(alone);
    });
    showFirmwareVersion(window_.hwnd());
    const std::vector<SeenBox> boxes = watcher.seen();
    if (boxes.size() != 1) return "boxes shown: " + std::to_string(boxes.size());
    EXPECT_EQ(boxes[0].owner, window_.hwnd());
    EXPECT_EQ(boxes[0].style,
              UINT(boxes[0].caption == "Error" ? MB_ICONERROR | MB_OK : MB_ICONINFORMATION | MB_OK))
        << boxes[0].caption;
    if (boxes[0].caption != "Error") {
      EXPECT_TRUE(fileClosed) << "the version file is still open";
    }
    return boxes[0].caption + ": " + boxes[0].text;
  }

  ToolFolder toolFolder_;
  RecordWindow window_{ScratchFile().path()};
};

struct VersionRow {
  const char* name;
  std::string contents;  // bytes of version.txt
  std::string shown;     // after "RTEMS firmware version: "
};

TEST_F(FirmwareVersion, ShowsTheFirstLineOfTheVersionFile) {
  const VersionRow rows[] = {
      {"CRLF line read in text mode, later lines ignored", "4.2.1\r\nbuilt 2019\r\n", "4.2.1\n"},
      {"LF line", "4.2.1\nmore\n", "4.2.1\n"},
      {"no line end", "4.2.1", "4.2.1"},
      {"100 characters: the first 79", std::string(100, '7') + "\r\n", std::string(79, '7')},
      {"empty file: nothing after the label", "", ""},
  };
  for (const VersionRow& row : rows) {
    toolFolder_.writeFile("rtems\\version.txt", row.contents);
    EXPECT_EQ(show(), "VYR-ETH Firmware: RTEMS firmware version: " + row.shown) << row.name;
  }
}

TEST_F(FirmwareVersion, MissingFileIsReportedWithItsFullPath) {
  EXPECT_EQ(show(), "Error: Error opening " + toolFolder_.files() +
                        "rtems\\version.txt. Check the application paths in \"Tools | Options\".");
}

}  // namespace
