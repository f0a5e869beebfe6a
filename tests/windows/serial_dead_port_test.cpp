// A port whose far end is gone while connected, as when a USB-serial adapter
// is pulled: the reader thread must not spin on the dead port, a write to it
// is reported, Disconnect must return, and Connect must work again once a far
// end is back. COM3's far end (pty-vanishing-end) pulls its adapter when the
// test's connection to it goes (the modem calls fail, the pseudo-terminal
// closes), and opens a new one, with modem lines, for the next connection.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

#include "res/resource.h"
#include "serial/serial_io.h"
#include "state/app_state.h"
#include "support/far_end.h"
#include "support/station_window.h"

using far_end::FarEnd;
using far_end::farEndPort;
using station_window::QuietMainWindowTest;

namespace {

uint64_t fileTimeMs(const FILETIME& time) {
  return ((uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime) / 10000;
}

// This process's CPU time (kernel and user) in milliseconds.
uint64_t processCpuMs() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  return fileTimeMs(kernel) + fileTimeMs(user);
}

// A new far end: its pseudo-terminal is linked as COM3 once it says "R".
bool farEndReady(FarEnd& end) { return end.connected() && end.receive(10000, 1) == "R"; }

// Waits until the terminal's top row starts with `text`, or the deadline.
bool screenShows(const AppState& state, const std::string& text, DWORD withinMs) {
  const DWORD start = GetTickCount();
  do {
    if (std::string(state.terminal.screen, text.size()) == text) return true;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    Sleep(20);
  } while (GetTickCount() - start < withinMs);
  return false;
}

class DeadPort : public QuietMainWindowTest {
 protected:
  void SetUp() override {
    port_ = farEndPort("VYR_VANISHING_END_READY");
    if (port_ == 0) GTEST_SKIP() << "no vanishing far end (host tree not built)";
    open("[Serial Port]\r\nPort=3\r\nBaudRate=9600\r\n");
  }
  void command(WORD id) { SendMessageA(window_, WM_COMMAND, id, 0); }
  // Connects to a first far end, which goes once this returns: its adapter
  // is pulled when the test's connection to it closes.
  void connectThroughAFarEndThatGoes() {
    FarEnd first(port_);
    ASSERT_TRUE(farEndReady(first));
    command(IDM_CONNECT);
    ASSERT_TRUE(state_->port.connected);
    EXPECT_EQ(first.receive(2000, 1), "\n");
  }

  int port_ = 0;
};

TEST_F(DeadPort, VanishedFarEndCostsNoCpuAndTheLineComesBack) {
  ASSERT_NO_FATAL_FAILURE(connectThroughAFarEndThatGoes());
  const uint32_t failedBefore = state_->port.readerTally.failedWaits;
  // The far end closes its pseudo-terminal when the first connection goes,
  // before it takes the next one: once the second is ready, the station's
  // open port has no far end.
  FarEnd second(port_);
  ASSERT_TRUE(farEndReady(second));
  ASSERT_TRUE(state_->port.connected);

  // Over a second of the dead port, the station's threads may use little of
  // a core: the test's own thread only waits.
  const DWORD start = GetTickCount();
  const uint64_t cpuBefore = processCpuMs();
  HANDLE never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  WaitForSingleObject(never, 1000);
  CloseHandle(never);
  const uint64_t cpuUsed = processCpuMs() - cpuBefore;
  const DWORD elapsed = GetTickCount() - start;
  const double share = static_cast<double>(cpuUsed) / elapsed;
  printf("dead port: %llu ms of CPU in %lu ms (%.1f %% of a core)\n",
         static_cast<unsigned long long>(cpuUsed), elapsed, share * 100);
  EXPECT_LT(share, 0.10) << "the reader thread spins on the dead port";
  EXPECT_GT(state_->port.readerTally.failedWaits, failedBefore)
      << "the reader's waits did not fail on the pulled adapter";

  const DWORD disconnectStart = GetTickCount();
  command(IDM_DISCONNECT);
  printf("disconnect took %lu ms\n", GetTickCount() - disconnectStart);
  EXPECT_FALSE(state_->port.connected);
  EXPECT_EQ(state_->port.comHandle, nullptr);
  EXPECT_EQ(state_->port.readerThread, nullptr);

  // The second far end's pseudo-terminal is COM3 now.
  const uint32_t pendedBefore = state_->port.readerTally.waitsPended;
  command(IDM_CONNECT);
  ASSERT_TRUE(state_->port.connected);
  EXPECT_EQ(second.receive(2000, 1), "\n");
  serialWrite(window_, "ve\r", 3);
  EXPECT_EQ(second.receive(2000, 3), "ve\r");
  second.send("PMON> ");
  EXPECT_TRUE(screenShows(*state_, "PMON> ", 5000))
      << std::string(state_->terminal.screen, kScreenColumns);
  EXPECT_GT(state_->port.readerTally.waitsPended, pendedBefore)
      << "with the adapter back, the waits pend again";
  command(IDM_DISCONNECT);
  EXPECT_FALSE(state_->port.connected);
}

// A write to the dead port fails at once: the station reports it with its
// system error, so a command never vanishes without a trace. Wine fails such
// a write with ERROR_NOT_READY (21) and cannot read the line errors of the
// dead port, so the report is the system error alone.
TEST_F(DeadPort, WriteToTheDeadPortIsReportedWithItsSystemError) {
  ASSERT_NO_FATAL_FAILURE(connectThroughAFarEndThatGoes());
  FarEnd second(port_);
  ASSERT_TRUE(farEndReady(second));
  ASSERT_TRUE(state_->port.connected);

  // What the platform says about a write to this port, beside the station.
  OVERLAPPED probe = {};
  probe.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  DWORD written = 0;
  EXPECT_FALSE(WriteFile(state_->port.comHandle, "x", 1, &written, &probe));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_NOT_READY}) << "the write fails at once";
  DWORD errors = 0;
  COMSTAT status = {};
  EXPECT_FALSE(ClearCommError(state_->port.comHandle, &errors, &status)) << "no line errors";
  CloseHandle(probe.hEvent);

  serialWrite(window_, "ve\r", 3);
  const std::string report = "<Com Error 0x15>";
  EXPECT_EQ(std::string(state_->terminal.screen, kScreenColumns),
            report + std::string(kScreenColumns - report.size(), ' '));
  serialWrite(window_, "ve\r", 3);
  EXPECT_EQ(std::string(state_->terminal.screen, 2 * report.size()), report + report)
      << "every failed write is reported";
  command(IDM_DISCONNECT);
  EXPECT_FALSE(state_->port.connected);
}

}  // namespace
