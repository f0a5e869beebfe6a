// The serial connection on the real COM API under Wine, with the test as the
// far end of COM2: connect and disconnect from the menu commands, the single
// line feed after connect, the port's time-outs, chunked reads, writes
// without a port, failures and their reports.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "app/main_window.h"
#include "res/resource.h"
#include "serial/serial_connection.h"
#include "serial/line_settings.h"
#include "serial/serial_io.h"
#include "state/app_state.h"
#include "support/far_end.h"
#include "support/message_box_answerer.h"
#include "support/station_window.h"

namespace {

std::string windowTitle(HWND window) {
  char title[128] = {};
  GetWindowTextA(window, title, sizeof title);
  return title;
}

class SerialLine : public ::testing::Test {
 protected:
  void SetUp() override {
    if (farEndPort() == 0) GTEST_SKIP() << "no far end on this bench (host tree not built)";
    window_ = createQuietMainWindow("[Serial Port]\r\nPort=2\r\nBaudRate=9600\r\n");
    ASSERT_NE(window_, nullptr);
    state_ = appStateOf(window_);
  }
  void TearDown() override {
    if (window_ != nullptr) DestroyWindow(window_);
  }
  void command(WORD id) { SendMessageA(window_, WM_COMMAND, id, 0); }

  HWND window_ = nullptr;
  AppState* state_ = nullptr;
};

TEST_F(SerialLine, ConnectSendsOneLineFeedAndDisconnectTakesItDown) {
  FarEnd controller(farEndPort());
  ASSERT_TRUE(controller.connected());
  EXPECT_EQ(windowTitle(window_), "VYR-ETH - Unconnected");

  command(IDM_CONNECT);
  ASSERT_TRUE(state_->port.connected);
  EXPECT_EQ(windowTitle(window_), "VYR-ETH - Connected");
  EXPECT_NE(state_->port.readerThread, nullptr);
  EXPECT_EQ(controller.receive(1000, 2), "\n") << "exactly one byte, 0x0A";

  // Reads return what is queued at once; writes get 19200 / 9600 = 2 ms per
  // byte, fixed at connect: a later baud rate leaves it as it is.
  COMMTIMEOUTS timeouts = {};
  ASSERT_TRUE(GetCommTimeouts(state_->port.comHandle, &timeouts));
  EXPECT_EQ(timeouts.ReadIntervalTimeout, MAXDWORD);
  EXPECT_EQ(timeouts.ReadTotalTimeoutMultiplier, 0u);
  EXPECT_EQ(timeouts.ReadTotalTimeoutConstant, 1000u);
  EXPECT_EQ(timeouts.WriteTotalTimeoutMultiplier, 2u);
  EXPECT_EQ(timeouts.WriteTotalTimeoutConstant, 0u);
  state_->line.baudRate = 110;
  ASSERT_TRUE(applyCommSettings(window_));
  ASSERT_TRUE(GetCommTimeouts(state_->port.comHandle, &timeouts));
  EXPECT_EQ(timeouts.WriteTotalTimeoutMultiplier, 2u);
  state_->line.baudRate = 9600;
  ASSERT_TRUE(applyCommSettings(window_));

  serialWrite(window_, "ve\r", 3);
  EXPECT_EQ(controller.receive(1000, 3), "ve\r");

  command(IDM_DISCONNECT);
  EXPECT_FALSE(state_->port.connected);
  EXPECT_EQ(state_->port.readerThread, nullptr);
  EXPECT_EQ(state_->port.comHandle, nullptr);
  EXPECT_FALSE(state_->caretShown);
  EXPECT_EQ(windowTitle(window_), "VYR-ETH - Unconnected");

  serialWrite(window_, "lost\r", 5);  // no port: nothing is sent
  EXPECT_EQ(controller.receive(300), "");
}

TEST_F(SerialLine, DisconnectReturnsWhileTheControllerSendsAtFullSpeed) {
  FarEnd controller(farEndPort());
  ASSERT_TRUE(controller.connected());
  command(IDM_CONNECT);
  ASSERT_TRUE(state_->port.connected);

  std::atomic<bool> sending{true};
  std::thread flood([&] {
    const std::string burst(4096, 'A');
    while (sending) controller.trySend(burst, 100);
  });
  Sleep(500);
  const DWORD start = GetTickCount();
  command(IDM_DISCONNECT);
  const DWORD took = GetTickCount() - start;
  sending = false;
  flood.join();
  EXPECT_FALSE(state_->port.connected);
  EXPECT_LT(took, 10000u) << "disconnect hung while the reader thread was busy";
}

// The Windows session ends while connected: the port is taken down as by
// Disconnect; the destruction that may follow finds it closed.
TEST_F(SerialLine, EndOfTheWindowsSessionClosesThePort) {
  FarEnd controller(farEndPort());
  ASSERT_TRUE(controller.connected());
  command(IDM_CONNECT);
  ASSERT_TRUE(state_->port.connected);
  EXPECT_EQ(controller.receive(1000, 2), "\n");

  SendMessageA(window_, WM_ENDSESSION, FALSE, 0);
  EXPECT_TRUE(state_->port.connected) << "an ending called off changes nothing";
  SendMessageA(window_, WM_ENDSESSION, TRUE, 0);
  EXPECT_FALSE(state_->port.connected);
  EXPECT_EQ(state_->port.comHandle, nullptr);
  EXPECT_EQ(state_->port.readerThread, nullptr);
  EXPECT_EQ(windowTitle(window_), "VYR-ETH - Unconnected");

  DestroyWindow(window_);
  window_ = nullptr;
  // The port is free again: this process can open it.
  HANDLE port = CreateFileA("COM2", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OVERLAPPED, nullptr);
  EXPECT_NE(port, INVALID_HANDLE_VALUE);
  if (port != INVALID_HANDLE_VALUE) CloseHandle(port);
}

TEST_F(SerialLine, ReadsTakeAtMostEightyQueuedBytes) {
  FarEnd controller(farEndPort());
  ASSERT_TRUE(controller.connected());
  // The port without a reader thread, so the test drains it itself.
  state_->port.comHandle =
      CreateFileA("COM2", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
  ASSERT_NE(state_->port.comHandle, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(applyCommSettings(window_));
  // Drain whatever an earlier test left on the line.
  char buffer[kSerialChunkSize];
  for (int quiet = 0; quiet < 3;) {
    Sleep(100);
    bool anything = false;
    while (readSerialChunk(window_, *state_, buffer) != 0) anything = true;
    quiet = anything ? 0 : quiet + 1;
  }

  EXPECT_EQ(readSerialChunk(window_, *state_, buffer), 0u) << "empty queue";
  controller.send(std::string(200, 'r'));
  Sleep(300);
  EXPECT_EQ(readSerialChunk(window_, *state_, buffer), 80u);
  EXPECT_EQ(readSerialChunk(window_, *state_, buffer), 80u);
  EXPECT_EQ(readSerialChunk(window_, *state_, buffer), 40u);
  EXPECT_EQ(readSerialChunk(window_, *state_, buffer), 0u);
  CloseHandle(state_->port.comHandle);
  state_->port.comHandle = nullptr;
}

class SerialFailures : public ::testing::Test {
 protected:
  void TearDown() override {
    if (window_ != nullptr) DestroyWindow(window_);
  }

  // Gives the record, as its port, a named pipe whose reader takes nothing: a
  // line that never takes a write. Returns the reader's end; both ends are
  // the test's to close.
  HANDLE openLineThatTakesNothing(AppState& state, const std::string& name) {
    const std::string pipe = "\\\\.\\pipe\\" + name + "-" + std::to_string(GetCurrentProcessId());
    HANDLE readerEnd = CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                        PIPE_TYPE_BYTE, 1, 64, 64, 0, nullptr);
    if (readerEnd == INVALID_HANDLE_VALUE) return readerEnd;
    state.port.comHandle = CreateFileA(pipe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    return readerEnd;
  }

  HWND window_ = nullptr;
};

TEST_F(SerialFailures, PortThatDoesNotExist) {
  window_ = createQuietMainWindow("[Serial Port]\r\nPort=7\r\n");
  MessageBoxAnswerer boxes({{"Error", IDOK}, {"VYR-ETH Production Tests", IDOK}});
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  SetCursor(arrow);
  SendMessageA(window_, WM_COMMAND, IDM_CONNECT, 0);
  EXPECT_EQ(GetCursor(), arrow) << "the wait cursor is gone";
  ASSERT_TRUE(boxes.wait());
  EXPECT_EQ(boxes.seen()[0].text, "Failed to open COM7");
  EXPECT_EQ(boxes.seen()[0].owner, window_);
  EXPECT_EQ(boxes.seen()[1].text, "Connection failed.");
  EXPECT_FALSE(appStateOf(window_)->port.connected);
  EXPECT_EQ(appStateOf(window_)->port.comHandle, nullptr);
  EXPECT_EQ(windowTitle(window_), "VYR-ETH - Unconnected");
}

// A baud rate of 0 from a hand-edited file never reaches the time-out
// division: the connection fails with only the caller's message.
TEST_F(SerialFailures, ZeroBaudRateFailsTheConnection) {
  if (farEndPort() == 0) GTEST_SKIP() << "no far end on this bench";
  window_ = createQuietMainWindow("[Serial Port]\r\nPort=2\r\nBaudRate=0\r\n");
  MessageBoxAnswerer boxes("VYR-ETH Production Tests", IDOK);
  SendMessageA(window_, WM_COMMAND, IDM_CONNECT, 0);
  ASSERT_TRUE(boxes.wait());
  EXPECT_EQ(boxes.text(), "Connection failed.");
  EXPECT_FALSE(appStateOf(window_)->port.connected);
  EXPECT_EQ(appStateOf(window_)->port.comHandle, nullptr) << "the port is closed again";
}

// A write that completes at once leaves no trace in the terminal. One that
// is pending and then fails reports its system error there even with errors
// not displayed, and no line-error report follows. A pipe whose reader takes
// nothing stands in for a stalled line (it has no line errors to give).
TEST_F(SerialFailures, PendingWriteThatFailsIsReportedInTheTerminal) {
  window_ = createQuietMainWindow();
  AppState& state = *appStateOf(window_);
  state.options.displayErrors = false;
  HANDLE readerEnd = openLineThatTakesNothing(state, "vyr-stalled-line");
  ASSERT_NE(readerEnd, INVALID_HANDLE_VALUE);
  ASSERT_NE(state.port.comHandle, INVALID_HANDLE_VALUE);
  const std::string blank(kScreenColumns, ' ');

  serialWrite(window_, "ve\r", 3);
  EXPECT_EQ(std::string(state.terminal.screen, kScreenColumns), blank)
      << "a completed write prints nothing";

  // The operator's side gives up on the stalled write; should the write never
  // have been pending, the reader's end is closed after a while so the test
  // cannot hang.
  std::atomic<bool> returned{false};
  std::thread canceller([&] {
    for (int attempt = 0; attempt < 200 && !returned; ++attempt) {
      Sleep(50);
      CancelIoEx(state.port.comHandle, &state.port.writeOverlapped);
    }
    if (!returned) DisconnectNamedPipe(readerEnd);
  });
  const std::string stalled(8192, 'x');
  serialWrite(window_, stalled.data(), static_cast<DWORD>(stalled.size()));
  returned = true;
  canceller.join();

  const std::string report = "<Com Error 0x3e3>";
  EXPECT_EQ(std::string(state.terminal.screen, kScreenColumns),
            report + blank.substr(report.size()));
  EXPECT_EQ(state.terminal.cursorColumn, static_cast<int32_t>(report.size()));
  CloseHandle(state.port.comHandle);
  state.port.comHandle = nullptr;
  CloseHandle(readerEnd);
}

// A write the line never takes (a handshake line that is never raised) is
// cancelled once its bound has passed, 2 s plus its bytes' time on the line,
// and reported with the system's code for the cancelled write. The pipe's
// reader takes nothing, as such a line would.
TEST_F(SerialFailures, WriteTheLineNeverTakesIsCancelledAndReported) {
  window_ = createQuietMainWindow();
  AppState& state = *appStateOf(window_);
  state.line.baudRate = 115200;
  HANDLE readerEnd = openLineThatTakesNothing(state, "vyr-held-line");
  ASSERT_NE(readerEnd, INVALID_HANDLE_VALUE);
  ASSERT_NE(state.port.comHandle, INVALID_HANDLE_VALUE);

  // Should the bound not hold, the reader's end is closed after 30 s so that
  // the test fails instead of hanging.
  std::atomic<bool> returned{false};
  std::thread guard([&] {
    for (int waited = 0; waited < 30000 && !returned; waited += 50) Sleep(50);
    if (!returned) DisconnectNamedPipe(readerEnd);
  });
  const std::string held(8192, 'x');
  const DWORD start = GetTickCount();
  serialWrite(window_, held.data(), static_cast<DWORD>(held.size()));
  const DWORD took = GetTickCount() - start;
  returned = true;
  guard.join();
  printf("held write of 8192 bytes at 115200 baud returned after %lu ms (bound %u ms)\n", took,
         writeWaitLimitMs(115200, 8192));

  const std::string report = "<Com Error 0x3e3>";
  const std::string blank(kScreenColumns, ' ');
  EXPECT_EQ(std::string(state.terminal.screen, kScreenColumns),
            report + blank.substr(report.size()));
  EXPECT_LT(took, 30000u) << "the write was not cancelled at its bound";
  CloseHandle(state.port.comHandle);
  state.port.comHandle = nullptr;
  CloseHandle(readerEnd);
}

// Which items a popup offers depends on the connection alone.
TEST_F(SerialFailures, MenuItemsFollowTheConnectionState) {
  window_ = createQuietMainWindow();
  HMENU menu = GetMenu(window_);
  ASSERT_NE(menu, nullptr);
  const UINT needConnection[] = {IDM_DISCONNECT,     IDM_LOAD_FIRMWARE,     IDM_RUN_FIRMWARE,
                                 IDM_COPY_FIRMWARE,  IDM_LOAD_FPGA_IMAGE,   IDM_COPY_FPGA_IMAGE,
                                 IDM_POT_ADJUSTMENT, IDM_OFFSET_ADJUSTMENT, IDM_BRK310_TEST,
                                 IDM_BRK320_TEST};
  const UINT alwaysEnabled[] = {IDM_EXIT,
                                IDM_DAC_TEST,
                                IDM_RESET_FLASH_CONFIG,
                                IDM_LOAD_MACRO,
                                IDM_LOAD_CONFIG,
                                IDM_LOAD_FPGA_FILE,
                                IDM_FIRMWARE_VERSION,
                                IDM_OPTIONS,
                                IDM_SERIAL_SETTINGS,
                                IDM_ABOUT};
  for (bool connected : {false, true}) {
    appStateOf(window_)->port.connected = connected;
    for (int popup = 0; popup < GetMenuItemCount(menu); ++popup)
      SendMessageA(window_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(GetSubMenu(menu, popup)),
                   popup);
    const UINT connect = GetMenuState(menu, IDM_CONNECT, MF_BYCOMMAND);
    EXPECT_EQ(connect & (MF_DISABLED | MF_GRAYED), connected ? UINT(MF_DISABLED) : 0u);
    for (UINT id : needConnection)
      EXPECT_EQ(GetMenuState(menu, id, MF_BYCOMMAND) & (MF_DISABLED | MF_GRAYED),
                connected ? 0u : UINT(MF_DISABLED))
          << id << (connected ? " connected" : " unconnected");
    for (UINT id : alwaysEnabled)
      EXPECT_EQ(GetMenuState(menu, id, MF_BYCOMMAND) & (MF_DISABLED | MF_GRAYED), 0u) << id;
  }
  appStateOf(window_)->port.connected = false;
}

}  // namespace
