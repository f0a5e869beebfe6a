// The boot monitor commands on a real serial line: the main window connected
// to COM2, the test as the controller at the far end, each menu command sent
// to the window. The far end checks the exact bytes; the pauses between the
// commands (and after the last one, against the command's return) are
// measured where the station makes them, from its serialWrite calls (the
// program is linked with serialWrite wrapped).
#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "res/resource.h"
#include "state/app_state.h"
#include "support/box_watcher.h"
#include "support/far_end.h"
#include "support/serial_write_stamps.h"
#include "support/station_window.h"
#include "support/tool_folder.h"

using box_watcher::BoxWatcher;
using far_end::FarEnd;
using far_end::farEndPort;
using station_window::createQuietMainWindow;
using tool_folder::ToolFolder;

namespace {

struct Chunk {
  std::string bytes;
};

// Collects what the station sends as it arrives.
class Listener {
 public:
  explicit Listener(FarEnd& controller) : controller_(controller) {
    thread_ = std::thread([this] {
      while (!stop_) {
        std::string bytes = controller_.receive(5);
        if (bytes.empty()) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        chunks_.push_back({bytes});
      }
    });
  }
  ~Listener() {
    stop_ = true;
    thread_.join();
  }
  std::vector<Chunk> take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Chunk> taken;
    taken.swap(chunks_);
    return taken;
  }
  // Takes what has arrived once it holds at least `size` bytes, or what there
  // is when the time has passed.
  std::vector<Chunk> takeAtLeast(size_t size, DWORD withinMs) {
    const DWORD start = GetTickCount();
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        size_t arrived = 0;
        for (const Chunk& chunk : chunks_) arrived += chunk.bytes.size();
        if (arrived >= size || GetTickCount() - start >= withinMs) {
          std::vector<Chunk> taken;
          taken.swap(chunks_);
          return taken;
        }
      }
      Sleep(5);
    }
  }

 private:
  FarEnd& controller_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<Chunk> chunks_;
  std::thread thread_;
};

struct Step {
  std::string bytes;
  int32_t pauseAfterMs;
};

int32_t millisecondsBetween(DWORD earlier, DWORD later) {
  return static_cast<int32_t>(later - earlier);
}

struct CommandRow {
  const char* name;
  WORD id;
  std::vector<Step> steps;
  const char* image;  // sent by TFTP after the steps, or null
};

// Tolerances of a pause, measured from one write's return to the next one's
// call: early by at most the millisecond clock's step (the pause is a Sleep,
// and both it and timeGetTime count whole milliseconds); late by at most the
// time a loaded machine may keep the window thread from running after its
// Sleep ends, far more than a scheduler's slice.
constexpr int32_t kEarlyMs = 1;
constexpr int32_t kLateMs = 250;

class BootMonitorLine : public ::testing::Test {
 protected:
  void SetUp() override {
    if (farEndPort() == 0) GTEST_SKIP() << "no far end (host tree not built)";
    window_ = createQuietMainWindow("[Serial Port]\r\nPort=2\r\n");
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    if (window_ != nullptr) DestroyWindow(window_);
  }
  HWND window_ = nullptr;
};

TEST_F(BootMonitorLine, CommandsGoOutExactlyWithTheirPauses) {
  const CommandRow rows[] = {
      {"1100 load firmware",
       IDM_LOAD_FIRMWARE,
       {{"set hostport ethernet\n", 500}, {"load 1000000\n", 500}},
       "rtems-vovede.hex"},
      {"1110 run firmware",
       IDM_RUN_FIRMWARE,
       {{"copy 81030000 80030000 300000\n", 2000}, {"g 80030000\n", 2000}, {"ve\n", 0}},
       nullptr},
      {"1120 copy firmware",
       IDM_COPY_FIRMWARE,
       {{"copy -f 81030000 b0000000 300000\n", 0}},
       nullptr},
      {"1130 load FPGA image",
       IDM_LOAD_FPGA_IMAGE,
       {{"set hostport ethernet\n", 500}, {"load 1000000\n", 500}},
       "gatefab-vovede.hex"},
      {"1140 copy FPGA image",
       IDM_COPY_FPGA_IMAGE,
       {{"copy -f 81030000 b0400000 300000\n", 0}},
       nullptr},
      {"1300 reset flash config",
       IDM_RESET_FLASH_CONFIG,
       {{"fill 81000000 8100ffff ff\r", 500}, {"copy -f 81000000 b03f0000 800\r", 500}},
       nullptr},
  };

  FarEnd controller(farEndPort());
  ASSERT_TRUE(controller.connected());
  ToolFolder tools;
  tools.installTool("tftp.exe");
  AppState* state = appStateOf(window_);
  state->folders.exePath = tools.tools();
  state->folders.rtemsPath = tools.files();
  state->options.controllerIp = "127.0.0.1";
  tools.writeFile("rtems-vovede.hex");
  tools.writeFile("gatefab-vovede.hex");

  SendMessageA(window_, WM_COMMAND, IDM_CONNECT, 0);
  ASSERT_TRUE(state->port.connected);
  EXPECT_EQ(controller.receive(1000, 1), "\n");
  Listener listener(controller);
  BoxWatcher watcher;

  for (const CommandRow& row : rows) {
    DeleteFileA((tools.tools() + "tool_record.txt").c_str());
    serial_write_stamps::take();
    SendMessageA(window_, WM_COMMAND, row.id, 0);
    const DWORD returnedAt = timeGetTime();
    std::string expected, received;
    for (const Step& step : row.steps) expected += step.bytes;
    for (const Chunk& chunk : listener.takeAtLeast(expected.size(), 5000)) received += chunk.bytes;
    EXPECT_EQ(received, expected) << row.name;

    const std::vector<serial_write_stamps::StampedWrite> writes = serial_write_stamps::take();
    ASSERT_EQ(writes.size(), row.steps.size()) << row.name << ": one write per command";
    for (size_t i = 0; i < writes.size(); ++i)
      EXPECT_EQ(writes[i].bytes, row.steps[i].bytes) << row.name << " step " << i;
    for (size_t i = 0; i + 1 < writes.size(); ++i) {
      const int32_t gap = millisecondsBetween(writes[i].returned, writes[i + 1].began);
      EXPECT_GE(gap, row.steps[i].pauseAfterMs - kEarlyMs) << row.name << " after step " << i;
      EXPECT_LE(gap, row.steps[i].pauseAfterMs + kLateMs) << row.name << " after step " << i;
    }
    // After the last command the station pauses and then returns; a load's
    // image transfer (a child tftp.exe) follows the pause, so it has no
    // upper bound of its own there.
    const int32_t tail = millisecondsBetween(writes.back().returned, returnedAt);
    EXPECT_GE(tail, row.steps.back().pauseAfterMs - kEarlyMs) << row.name << ": end";
    if (row.image == nullptr) {
      EXPECT_LE(tail, row.steps.back().pauseAfterMs + kLateMs) << row.name << ": end";
    }

    if (row.image != nullptr) {
      ASSERT_TRUE(tools.lastRun()) << row.name << ": no image transfer";
      EXPECT_EQ(tools.lastRun()->commandLine, "\"" + tools.tools() + "tftp.exe\" 127.0.0.1 put \"" +
                                                  tools.files() + row.image + "\"")
          << row.name;
    }
  }
  EXPECT_TRUE(watcher.seen().empty()) << watcher.seen()[0].text;
}

}  // namespace
