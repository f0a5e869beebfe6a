// The boot monitor operations on a station that is not connected: each
// shows its line in the terminal, keeps its pauses (a send to a closed port
// returns at once), hands the two loads to the image transfer, and shows the
// wait cursor meanwhile and gives the previous one back. What reaches the serial line:
// maintenance_serial_line_test.
#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "expect/boot_monitor.h"
#include "maintenance/boot_monitor_ops.h"
#include "support/box_watcher.h"
#include "support/station_window.h"
#include "support/scratch_folder.h"
#include "support/tool_folder.h"

using box_watcher::BoxWatcher;
using scratch_folder::ScratchFile;
using station_window::RecordWindow;
using tool_folder::ToolFolder;

namespace {

// Watches the cursor of the calling thread from a second thread that shares
// its input state, and notes whether the wait cursor was ever shown.
class WaitCursorWatch {
 public:
  WaitCursorWatch() : watched_(GetCurrentThreadId()) {
    thread_ = std::thread([this] {
      AttachThreadInput(GetCurrentThreadId(), watched_, TRUE);
      const HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
      attached_ = true;
      while (!stop_) {
        if (GetCursor() == wait) seen_ = true;
        Sleep(5);
      }
      AttachThreadInput(GetCurrentThreadId(), watched_, FALSE);
    });
    while (!attached_) Sleep(1);
  }
  ~WaitCursorWatch() { stopAndJoin(); }
  bool seen() {
    stopAndJoin();
    return seen_;
  }

 private:
  void stopAndJoin() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  DWORD watched_;
  std::atomic<bool> attached_{false}, stop_{false}, seen_{false};
  std::thread thread_;
};

// The station's operation that a menu command runs.
using Operation = void (*)(HWND);
Operation operationFor(int menuId) {
  switch (menuId) {
    case 1100:
      return loadFirmwareToRam;
    case 1110:
      return runFirmwareFromRam;
    case 1120:
      return copyFirmwareToFlash;
    case 1130:
      return loadFpgaImageToRam;
    case 1140:
      return copyFpgaImageToFlash;
    case 1300:
      return resetFlashConfig;
  }
  return nullptr;
}

TEST(BootMonitorOperations, ShowTheirLineKeepTheirPausesAndSendTheirImage) {
  for (const boot_monitor::Command& command : boot_monitor::commands()) {
    SCOPED_TRACE(command.name);
    const Operation operation = operationFor(command.menuId);
    ASSERT_NE(operation, nullptr);
    const std::string terminalLine = command.terminalLine;
    const std::string firstLine = terminalLine.substr(0, terminalLine.find("\r\n"));
    const DWORD leastMs = boot_monitor::pausesMs(command);
    ToolFolder tools;
    tools.installTool("tftp.exe");
    RecordWindow window(ScratchFile().path());
    AppState& state = window.state();
    state.folders.exePath = tools.tools();
    state.options.controllerIp = "127.0.0.1";
    state.folders.rtemsPath = tools.files();
    const char* image = command.imageName;
    if (image != nullptr) tools.writeFile(image);

    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    SetCursor(arrow);
    BoxWatcher watcher;
    WaitCursorWatch cursor;
    const DWORD start = timeGetTime();
    operation(window.hwnd());
    const DWORD elapsed = timeGetTime() - start;

    // Only the operations with pauses last long enough to be watched.
    if (leastMs > 0) {
      EXPECT_TRUE(cursor.seen()) << "no wait cursor";
    }
    EXPECT_GE(elapsed, leastMs);
    EXPECT_EQ(GetCursor(), arrow) << "cursor not given back";
    EXPECT_EQ(std::string(state.terminal.screen, firstLine.size()), firstLine);
    EXPECT_EQ(std::string(state.terminal.screen + kScreenColumns, 6), "PMON> ");
    EXPECT_EQ(state.terminal.cursorRow, 1);
    EXPECT_EQ(state.terminal.cursorColumn, 6);
    EXPECT_TRUE(watcher.seen().empty()) << watcher.seen()[0].text;
    if (image != nullptr) {
      ASSERT_TRUE(tools.lastRun()) << "no image transfer";
      EXPECT_EQ(tools.lastRun()->commandLine, "\"" + tools.tools() + "tftp.exe\" 127.0.0.1 put \"" +
                                                  tools.files() + image + "\"");
    } else {
      EXPECT_FALSE(tools.lastRun()) << "a transfer was started";
    }
  }
}

}  // namespace
