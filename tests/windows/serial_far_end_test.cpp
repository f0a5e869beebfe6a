// The serial line of the Wine prefix: a COM port mapped to
// a pseudo-terminal whose far end the test plays. Overlapped writes, received
// character events, reads and the modem lines must work on it as on a PC's
// COM port.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "support/com_port.h"
#include "support/far_end.h"

using com_port::openComPort;
using com_port::setConsoleLine;
using far_end::FarEnd;
using far_end::FarEndLines;
using far_end::farEndPort;

namespace {

class SerialFarEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (farEndPort() == 0) GTEST_SKIP() << "no far end of COM2 (host tree not built)";
    port_ = openComPort("COM2", FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED);
    ASSERT_NE(port_, INVALID_HANDLE_VALUE) << "COM2 error " << GetLastError();
    event_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  }
  void TearDown() override {
    if (port_ != INVALID_HANDLE_VALUE) CloseHandle(port_);
    if (event_) CloseHandle(event_);
  }
  HANDLE port_ = INVALID_HANDLE_VALUE;
  HANDLE event_ = nullptr;
};

TEST_F(SerialFarEnd, BytesCrossInBothDirections) {
  FarEnd controller(farEndPort());
  ASSERT_TRUE(controller.connected()) << "no far end on port " << farEndPort();

  ASSERT_TRUE(setConsoleLine(port_)) << GetLastError();
  ASSERT_TRUE(SetCommMask(port_, EV_RXCHAR)) << GetLastError();

  // Station to far end: an overlapped write.
  OVERLAPPED write = {};
  write.hEvent = event_;
  DWORD written = 0;
  const char line[] = "set hostport ethernet\n";
  if (!WriteFile(port_, line, 22, &written, &write)) {
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
    ASSERT_TRUE(GetOverlappedResult(port_, &write, &written, TRUE)) << GetLastError();
  }
  EXPECT_EQ(written, 22u);
  EXPECT_EQ(controller.receive(2000, 22), "set hostport ethernet\n");

  // Far end to station: a received-character event, then the queued bytes.
  controller.send(std::string(200, 'x'));
  // A wait may also end without a reason (mask 0), as the reader thread
  // knows; wait again until the received-character event is reported.
  OVERLAPPED wait = {};
  wait.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  DWORD mask = 0, ignored = 0;
  for (int attempt = 0; attempt < 10 && (mask & EV_RXCHAR) == 0; ++attempt) {
    if (!WaitCommEvent(port_, &mask, &wait)) {
      ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
      ASSERT_EQ(WaitForSingleObject(wait.hEvent, 5000), WAIT_OBJECT_0);
      GetOverlappedResult(port_, &wait, &ignored, FALSE);
    }
  }
  CloseHandle(wait.hEvent);
  EXPECT_TRUE(mask & EV_RXCHAR) << "mask " << mask;
  // Until all 200 are queued (they arrive in pieces), at most 5 s.
  COMSTAT status = {};
  DWORD errors = 0;
  for (const DWORD start = GetTickCount(); GetTickCount() - start < 5000; Sleep(5)) {
    ASSERT_TRUE(ClearCommError(port_, &errors, &status)) << GetLastError();
    if (status.cbInQue >= 200) break;
  }
  EXPECT_EQ(status.cbInQue, 200u);
  char buffer[256];
  OVERLAPPED read = {};
  read.hEvent = event_;
  DWORD got = 0;
  if (!ReadFile(port_, buffer, status.cbInQue, &got, &read)) {
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
    ASSERT_TRUE(GetOverlappedResult(port_, &read, &got, TRUE));
  }
  EXPECT_EQ(std::string(buffer, got), std::string(200, 'x'));
}

// The far end sets CTS, DSR, DCD and RING, and sees DTR and RTS as the
// station's side sets them.
TEST_F(SerialFarEnd, ModemLinesCrossInBothDirections) {
  FarEndLines lines(farEndPort("VYR_FAR_END_READY", "control="));
  ASSERT_TRUE(lines.connected());
  struct Row {
    const char* line;
    bool raised;
    DWORD status;  // GetCommModemStatus afterwards
  };
  const Row farRows[] = {
      {"dsr", false, MS_CTS_ON | MS_RLSD_ON},
      {"cts", false, MS_RLSD_ON},
      {"ring", true, MS_RLSD_ON | MS_RING_ON},
      {"dcd", false, MS_RING_ON},
      {"ring", false, 0},
      {"cts", true, MS_CTS_ON},
      {"dsr", true, MS_CTS_ON | MS_DSR_ON},
      {"dcd", true, MS_CTS_ON | MS_DSR_ON | MS_RLSD_ON},  // as the far end starts
  };
  for (const Row& row : farRows) {
    ASSERT_TRUE(lines.set(row.line, row.raised)) << row.line;
    DWORD status = 0;
    ASSERT_TRUE(GetCommModemStatus(port_, &status)) << "error " << GetLastError();
    EXPECT_EQ(status, row.status) << row.line << (row.raised ? " raised" : " dropped");
  }

  const struct {
    DWORD function;
    const char* seen;
  } stationRows[] = {
      {CLRDTR, "dtr=0"}, {CLRRTS, "rts=0"}, {SETDTR, "dtr=1"},
      {SETRTS, "rts=1"}, {CLRDTR, "dtr=0"}, {CLRRTS, "rts=0"},
  };
  std::string expected = lines.lines().substr(0, 11);  // "dtr=? rts=?" as the last test left them
  lines.changes();
  for (const auto& row : stationRows) {
    ASSERT_TRUE(EscapeCommFunction(port_, row.function)) << "error " << GetLastError();
    expected.replace(row.seen[0] == 'd' ? 0 : 6, 5, row.seen);
    EXPECT_EQ(lines.lines().substr(0, 11), expected) << row.seen;
  }
  const std::vector<std::string> changes = lines.changes();
  EXPECT_GE(changes.size(), 4u) << "each change is recorded";
  EXPECT_EQ(changes.back(), "dtr=0 rts=0");
}

}  // namespace
