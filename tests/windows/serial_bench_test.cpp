// The serial line of the test bench: a COM port of the Wine prefix mapped to
// a pseudo-terminal whose far end the test plays. Overlapped writes, received
// character events and reads must work on it as on a PC's COM port.
#include <gtest/gtest.h>

#include <windows.h>

#include "support/far_end.h"

namespace {

class SerialBench : public ::testing::Test {
 protected:
  void SetUp() override {
    if (farEndPort() == 0) GTEST_SKIP() << "no far end on this bench (host tree not built)";
    port_ = CreateFileA("COM2", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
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

TEST_F(SerialBench, BytesCrossInBothDirections) {
  FarEnd controller(farEndPort());
  ASSERT_TRUE(controller.connected()) << "no far end on port " << farEndPort();

  DCB dcb = {};
  dcb.DCBlength = sizeof dcb;
  ASSERT_TRUE(GetCommState(port_, &dcb)) << GetLastError();
  dcb.BaudRate = 38400;
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  ASSERT_TRUE(SetCommState(port_, &dcb)) << GetLastError();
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
  Sleep(200);
  COMSTAT status = {};
  DWORD errors = 0;
  ASSERT_TRUE(ClearCommError(port_, &errors, &status)) << GetLastError();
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

}  // namespace
