// The boot-monitor commands of the real station against the virtual
// controller: a whole bring-up from the boot monitor (FPGA image into RAM and
// flash, configuration reset, firmware into RAM and flash, firmware started),
// each command checked by the exact bytes the controller received, the pauses
// between them on the controller's clock, the command's least duration, and
// what the controller holds afterwards. The reset also runs unconnected.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "expect/boot_monitor.h"
#include "station_session.h"

namespace fs = std::filesystem;

namespace {

using driver_text::driverEscape;
using station_ids::kCancel;
using station_ids::kOptions;
using station_ids::kResetFlashConfig;
using station_session::received;
using station_session::receivedWithin;
using station_session::sourceDir;
using station_session::StationOptions;
using station_session::StationSession;

using Clock = std::chrono::steady_clock;

long long msSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

std::vector<vctl::ConsoleChunk> receivedChunks(StationSession& station) {
  return vctl::parseConsoleLog(station.controller().control("rx").lines);
}

// The controller's time of the read that brought the first byte of each line.
std::vector<long long> lineStartTimes(const std::vector<vctl::ConsoleChunk>& chunks,
                                      const std::vector<std::string>& lines) {
  std::vector<long long> times;
  size_t lineStart = 0, chunkStart = 0, chunk = 0;
  for (const std::string& line : lines) {
    while (chunk < chunks.size() && chunkStart + chunks[chunk].bytes.size() <= lineStart)
      chunkStart += chunks[chunk++].bytes.size();
    times.push_back(chunk < chunks.size() ? chunks[chunk].ms : -1);
    lineStart += line.size();
  }
  return times;
}

// Waits until the command posted last has returned: the driver's title
// request is a sent message, which the station's thread takes only once it
// is back in its message loop. Waiting for the first bytes first makes sure
// the command has begun.
void waitForCommandEnd(StationSession& station, size_t firstBytes) {
  for (int i = 0; i < 200 && received(station).size() < firstBytes; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  station.value("title");
}

// A step of the bring-up: the command (its lines and pauses as
// tests/expect has them) and what the controller holds afterwards.
struct BootMonitorStep {
  int menuId;
  const char* stateKey;
  const char* stateValue;
};

// The bring-up in the order a technician runs it. The FPGA image goes first,
// since both loads use the same RAM.
const BootMonitorStep kBringUp[] = {
    {1130, "ram_81030000", "fpga gatefab-vovede.hex"},      // Load FPGA Image To Ram
    {1140, "flash_fpga", "fpga gatefab-vovede.hex"},        // Copy FPGA Image From Ram To Flash
    {1300, "config_factory_default", "1"},                  // Reset Flash Config Data
    {1100, "ram_81030000", "firmware rtems-vovede.hex"},    // Load Firmware To Ram
    {1120, "flash_firmware", "firmware rtems-vovede.hex"},  // Copy Firmware From Ram To Flash
    {1110, "mode", "firmware"},                             // Run Firmware From Ram
};

// The pauses are measured on the controller's clock, from the read that
// brought each line's first byte. That read can come up to one poll of the
// serial path late for either line, so a pause may look shorter by that
// much (30 ms: Wine's serial poll and the pty, with margin for a busy
// machine); the upper bound only shows that nothing else waits in between.
constexpr long long kReadJitterMs = 30;
constexpr long long kSlackMs = 600;

TEST(StationBootMonitorCommands, BringAControllerUpFromItsBootMonitor) {
  StationOptions options;
  options.connect = true;
  StationSession station(options);
  ASSERT_TRUE(station.started()) << station.error();
  for (const char* image : {"rtems-vovede.hex", "gatefab-vovede.hex"})
    fs::copy_file(sourceDir() + "/sim/samples/rtems/" + image,
                  station.productionFolder() + "rtems/" + image);
  ASSERT_EQ(receivedWithin(station, "\n", 5000), "\n") << "the line feed of connecting";

  for (const BootMonitorStep& step : kBringUp) {
    const boot_monitor::Command& command = boot_monitor::command(step.menuId);
    SCOPED_TRACE(command.name);
    const std::string before = station.controllerValue(step.stateKey);
    EXPECT_NE(before, step.stateValue) << "not there before the command";
    station.controller().control("rx clear");
    station.controller().control("tx clear");

    const Clock::time_point start = Clock::now();
    station.command(step.menuId);
    waitForCommandEnd(station, command.sends.front().count);
    const long long tookMs = msSince(start);

    std::vector<std::string> lines;
    std::string expected;
    for (const boot_monitor::Send& send : command.sends) {
      lines.push_back(send.bytes);
      expected += send.bytes;
    }
    const std::vector<vctl::ConsoleChunk> chunks = receivedChunks(station);
    EXPECT_EQ(vctl::consoleBytes(chunks), expected) << "exactly these bytes, in this order";
    const std::vector<long long> starts = lineStartTimes(chunks, lines);
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
      const long long gap = starts[i + 1] - starts[i];
      const long long pauseMs = command.sends[i].pauseMs;
      EXPECT_GE(gap, pauseMs - kReadJitterMs) << "pause after " << driverEscape(lines[i]);
      EXPECT_LE(gap, pauseMs + kSlackMs) << "pause after " << driverEscape(lines[i]);
    }
    EXPECT_GE(tookMs, boot_monitor::pausesMs(command))
        << "the command returns after its last pause";
    EXPECT_EQ(station.controllerValue(step.stateKey), step.stateValue);
    if (command.imageName != nullptr) {
      EXPECT_EQ(station.controllerValue("image_good"), "1") << "the image arrived by TFTP, whole";
    }
  }

  // "ve" reached the firmware that "g" had just started.
  std::string printed;
  for (int i = 0; i < 40 && printed.find("firmware version") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    printed = vctl::consoleBytes(vctl::parseConsoleLog(station.controller().control("tx").lines));
  }
  EXPECT_NE(printed.find("VYR-ETH RTEMS firmware version 4.2.1"), std::string::npos) << printed;
}

TEST(StationBootMonitorCommands, ResetWhileUnconnectedStillTakesItsPauses) {
  StationSession station;
  ASSERT_TRUE(station.started()) << station.error();
  ASSERT_EQ(station.value("title"), "VYR-ETH - Unconnected");
  station.controller().control("rx clear");

  // Posted commands are taken in order: the Options dialog opens only once
  // the reset has returned.
  const Clock::time_point start = Clock::now();
  station.command(kResetFlashConfig);
  station.command(kOptions);
  ASSERT_EQ(station.drive("wait-dialog Options 10000"), "ok");
  EXPECT_GE(msSince(start), 1000) << "500 ms after each of the two sends";
  station.drive("click Options " + std::to_string(kCancel));
  ASSERT_EQ(station.drive("gone Options 10000"), "ok");
  EXPECT_EQ(received(station), "") << "nothing reaches the controller";
  EXPECT_EQ(station.controllerValue("config_factory_default"), "0");
  EXPECT_EQ(station.value("count Error"), "0") << "no message box";
}

}  // namespace
