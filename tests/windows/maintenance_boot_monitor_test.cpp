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

struct OperationRow {
  const char* name;
  void (*operation)(HWND);
  const char* firstLine;  // the terminal line up to its "\r\n"
  DWORD leastMs;          // the sum of its pauses
  const char* image;      // the standard image it sends, or null
};

TEST(BootMonitorOperations, ShowTheirLineKeepTheirPausesAndSendTheirImage) {
  const OperationRow rows[] = {
      {"1100", loadFirmwareToRam, "Loading firmware to controller ram", 1000, "rtems-vovede.hex"},
      {"1110", runFirmwareFromRam, "Running firmware from controller ram", 4000, nullptr},
      {"1120", copyFirmwareToFlash, "Copying firmware to controller flash", 0, nullptr},
      {"1130", loadFpgaImageToRam, "Loading FPGA image to controller ram", 1000,
       "gatefab-vovede.hex"},
      {"1140", copyFpgaImageToFlash, "Copying FPGA image to controller flash", 0, nullptr},
      {"1300", resetFlashConfig, "Resetting controller config to factory default", 1000, nullptr},
  };
  for (const OperationRow& row : rows) {
    ToolFolder bench;
    bench.installTool("tftp.exe");
    RecordWindow window(ScratchFile().path());
    AppState& state = window.state();
    state.folders.exePath = bench.tools();
    state.options.controllerIp = "127.0.0.1";
    state.folders.rtemsPath = bench.files();
    if (row.image != nullptr) bench.writeFile(row.image);

    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    SetCursor(arrow);
    BoxWatcher watcher;
    WaitCursorWatch cursor;
    const DWORD start = timeGetTime();
    row.operation(window.hwnd());
    const DWORD elapsed = timeGetTime() - start;

    // Only the operations with pauses last long enough to be watched.
    if (row.leastMs > 0) {
      EXPECT_TRUE(cursor.seen()) << row.name << ": no wait cursor";
    }
    EXPECT_GE(elapsed, row.leastMs) << row.name;
    EXPECT_EQ(GetCursor(), arrow) << row.name << ": cursor not given back";
    EXPECT_EQ(std::string(state.terminal.screen, strlen(row.firstLine)), row.firstLine) << row.name;
    EXPECT_EQ(std::string(state.terminal.screen + kScreenColumns, 6), "PMON> ") << row.name;
    EXPECT_EQ(state.terminal.cursorRow, 1) << row.name;
    EXPECT_EQ(state.terminal.cursorColumn, 6) << row.name;
    EXPECT_TRUE(watcher.seen().empty()) << row.name << ": " << watcher.seen()[0].text;
    if (row.image != nullptr) {
      ASSERT_TRUE(bench.lastRun()) << row.name << ": no image transfer";
      EXPECT_EQ(bench.lastRun()->commandLine, "\"" + bench.tools() + "tftp.exe\" 127.0.0.1 put \"" +
                                                  bench.files() + row.image + "\"")
          << row.name;
    } else {
      EXPECT_FALSE(bench.lastRun()) << row.name << ": a transfer was started";
    }
  }
}

}  // namespace
