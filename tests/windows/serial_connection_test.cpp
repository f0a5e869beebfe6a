// The serial connection on the real COM API under Wine, with the test as the
// far end of COM2: connect and disconnect from the menu commands, the single
// line feed after connect, the port's time-outs, chunked reads, writes
// without a port, typed keys while unconnected, failures and their reports:
// a write the port ends short, and on a line that takes nothing the bound on
// a write and the short bound once the line is known to be held.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "app/main_window.h"
#include "res/resource.h"
#include "serial/serial_connection.h"
#include "serial/line_settings.h"
#include "serial/serial_io.h"
#include "state/app_state.h"
#include "support/com_port.h"
#include "support/far_end.h"
#include "support/message_box_answerer.h"
#include "support/station_window.h"

using com_port::openComPort;
using far_end::FarEnd;
using far_end::farEndPort;
using message_box_answerer::MessageBoxAnswerer;
using station_window::createQuietMainWindow;

namespace {

std::string windowTitle(HWND window) {
  char title[128] = {};
  GetWindowTextA(window, title, sizeof title);
  return title;
}

// Milliseconds since `start` on the test's own clock.
long long msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

// The bound on a write is pinned both ways. Below: never earlier than the
// bound, but for 2 ms, since Wine's timer and the test's clock may run apart
// by up to 500 parts per million over a few seconds. Above: 1000 ms, room for
// a loaded 2-core machine where the cancellation and the completion each go
// through the wineserver, and still less than the 1750 ms between the full
// and the short bound, so a write that waited the wrong bound cannot pass.
constexpr long long kEarlyMs = 2;
constexpr long long kLateMs = 1000;

void expectWaitedItsBound(long long tookMs, uint32_t boundMs, const std::string& what) {
  printf("%s: returned after %lld ms (bound %u ms)\n", what.c_str(), tookMs, boundMs);
  EXPECT_GE(tookMs, static_cast<long long>(boundMs) - kEarlyMs) << what << ": cancelled early";
  EXPECT_LE(tookMs, static_cast<long long>(boundMs) + kLateMs)
      << what << ": not cancelled at its bound";
}

class SerialLine : public ::testing::Test {
 protected:
  void SetUp() override {
    if (farEndPort() == 0) GTEST_SKIP() << "no far end (host tree not built)";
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
  // Connected again, the first byte on the line is the connect's line feed.
  command(IDM_CONNECT);
  EXPECT_EQ(controller.receive(2000, 1), "\n");
  command(IDM_DISCONNECT);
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
  HANDLE port = openComPort("COM2", FILE_FLAG_OVERLAPPED);
  EXPECT_NE(port, INVALID_HANDLE_VALUE);
  if (port != INVALID_HANDLE_VALUE) CloseHandle(port);
}

// Connect and Disconnect each give the connection's writes their full bound
// again, whatever an earlier connection's held line left. (On the test rig the
// line feed Connect sends goes through and would restore it too; Disconnect
// sends nothing.)
TEST_F(SerialLine, ConnectAndDisconnectRestoreTheFullWriteBound) {
  FarEnd controller(farEndPort());
  ASSERT_TRUE(controller.connected());
  state_->port.lineHeld = true;
  command(IDM_CONNECT);
  ASSERT_TRUE(state_->port.connected);
  EXPECT_FALSE(state_->port.lineHeld) << "Connect";
  EXPECT_EQ(controller.receive(1000, 1), "\n");
  state_->port.lineHeld = true;
  command(IDM_DISCONNECT);
  EXPECT_FALSE(state_->port.lineHeld) << "Disconnect";
}

// Keys typed while the record says unconnected are dropped, even with the
// port open underneath (as between Disconnect's first step and the port's
// close) and local echo on: the far end's first byte is the key typed once
// the flag says connected.
TEST_F(SerialLine, KeysTypedWhileUnconnectedAreNotSent) {
  FarEnd controller(farEndPort());
  ASSERT_TRUE(controller.connected());
  state_->port.comHandle = openComPort("COM2", FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED);
  ASSERT_NE(state_->port.comHandle, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(applyCommSettings(window_));
  state_->options.localEcho = true;

  ASSERT_FALSE(state_->port.connected);
  for (char key : std::string("lost\r")) sendTypedKey(window_, static_cast<uint8_t>(key));
  EXPECT_EQ(state_->terminal.screen[0], ' ') << "nothing echoed";

  state_->port.connected = true;
  sendTypedKey(window_, 'k');
  state_->port.connected = false;
  EXPECT_EQ(controller.receive(2000, 1), "k") << "keys typed while unconnected were sent";
  EXPECT_EQ(std::string(state_->terminal.screen, 2), "k ");
  CloseHandle(state_->port.comHandle);
  state_->port.comHandle = nullptr;
}

// A far end that stops reading: once the line holds all it can (the far
// end's socket and the pseudo-terminal, a few megabytes), a write ends when
// the port's own write time-out runs out, 19200 / 9600 = 2 ms a byte, so
// 2000 ms for 1000 bytes, with fewer bytes than asked; the station reports
// it. The station's own bound for such a write, 3250 ms, never comes into
// play.
TEST_F(SerialLine, WriteThePortEndsShortIsReported) {
  FarEnd controller(farEndPort());
  ASSERT_TRUE(controller.connected());
  command(IDM_CONNECT);
  ASSERT_TRUE(state_->port.connected);
  EXPECT_EQ(controller.receive(1000, 1), "\n");

  // The test no longer reads: the far end stops reading the pseudo-terminal
  // once its socket is full, and the line fills up.
  const std::string chunk(1000, 'z');
  const auto start = std::chrono::steady_clock::now();
  long long lastMs = 0;
  int writes = 0;
  while (state_->terminal.screen[0] == ' ' && msSince(start) < 60000) {
    const auto begun = std::chrono::steady_clock::now();
    serialWrite(window_, chunk.data(), static_cast<DWORD>(chunk.size()));
    lastMs = msSince(begun);
    ++writes;
  }
  printf("the line took %d writes of 1000 bytes; the last returned after %lld ms\n", writes,
         lastMs);
  const std::string report = "<Com Error 0x5b4>";
  EXPECT_EQ(std::string(state_->terminal.screen, kScreenColumns),
            report + std::string(kScreenColumns - report.size(), ' '));
  // Below: the port's time-out (2 ms for the clocks, as for the bound).
  // Above: the station's bound, which would have cancelled the write instead.
  EXPECT_GE(lastMs, 2000 - kEarlyMs);
  EXPECT_LT(lastMs, static_cast<long long>(writeWaitLimitMs(9600, 1000, false)));
  EXPECT_FALSE(state_->port.lineHeld) << "the port ended it, the station's bound did not run out";

  // The far end reads again, so the line empties before the disconnect.
  while (!controller.receive(500).empty()) {
  }
  command(IDM_DISCONNECT);
}

TEST_F(SerialLine, ReadsTakeAtMostEightyQueuedBytes) {
  FarEnd controller(farEndPort());
  ASSERT_TRUE(controller.connected());
  // The port without a reader thread, so the test drains it itself.
  state_->port.comHandle = openComPort("COM2", FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED);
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
  // Until all 200 are queued (they arrive in pieces), at most 5 s.
  COMSTAT status = {};
  DWORD errors = 0;
  for (const DWORD start = GetTickCount(); GetTickCount() - start < 5000; Sleep(5))
    if (ClearCommError(state_->port.comHandle, &errors, &status) && status.cbInQue >= 200) break;
  ASSERT_EQ(status.cbInQue, 200u);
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
    if (line_ != nullptr) {
      CloseHandle(line_->port.comHandle);
      line_->port.comHandle = nullptr;
      CloseHandle(readerEnd_);
    }
    if (window_ != nullptr) DestroyWindow(window_);
  }

  // Gives the record, as its port, a named pipe whose reader takes nothing: a
  // line that never takes a write. Returns the reader's end; the fixture
  // closes both ends after the test.
  HANDLE openLineThatTakesNothing(AppState& state, const std::string& name) {
    const std::string pipe = "\\\\.\\pipe\\" + name + "-" + std::to_string(GetCurrentProcessId());
    readerEnd_ = CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                  PIPE_TYPE_BYTE, 1, 64, 64, 0, nullptr);
    if (readerEnd_ == INVALID_HANDLE_VALUE) return readerEnd_;
    state.port.comHandle = CreateFileA(pipe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    line_ = &state;
    return readerEnd_;
  }

  HWND window_ = nullptr;
  AppState* line_ = nullptr;  // the record whose port is the pipe
  HANDLE readerEnd_ = nullptr;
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
  if (farEndPort() == 0) GTEST_SKIP() << "no far end of COM2";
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
}

// Closes the reader's end of a held line after `limitMs` unless told the test
// is done, so that a bound that does not hold fails the test instead of
// hanging it.
class HangGuard {
 public:
  HangGuard(HANDLE readerEnd, int limitMs)
      : thread_([this, readerEnd, limitMs] {
          for (int waited = 0; waited < limitMs && !done_; waited += 50) Sleep(50);
          if (!done_) DisconnectNamedPipe(readerEnd);
        }) {}
  ~HangGuard() {
    done_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// Takes everything the line holds from the reader's end.
void drainLine(HANDLE readerEnd) {
  DWORD available = 0;
  while (PeekNamedPipe(readerEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
    std::string bytes(available, '\0');
    OVERLAPPED read = {};
    read.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    DWORD got = 0;
    if (!ReadFile(readerEnd, &bytes[0], available, &got, &read) &&
        GetLastError() == ERROR_IO_PENDING)
      GetOverlappedResult(readerEnd, &read, &got, TRUE);
    CloseHandle(read.hEvent);
  }
}

std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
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

  {
    HangGuard guard(readerEnd, 30000);
    const std::string held(8192, 'x');
    const auto start = std::chrono::steady_clock::now();
    serialWrite(window_, held.data(), static_cast<DWORD>(held.size()));
    expectWaitedItsBound(msSince(start), writeWaitLimitMs(115200, 8192, false),
                         "held write of 8192 bytes at 115200 baud");
  }

  const std::string report = "<Com Error 0x3e3>";
  const std::string blank(kScreenColumns, ' ');
  EXPECT_EQ(std::string(state.terminal.screen, kScreenColumns),
            report + blank.substr(report.size()));
}

// Once a write has run out its bound, the line is known to be held: the
// following writes wait only the short bound, each still reported, until a
// write completes; then a held write waits the full bound again.
TEST_F(SerialFailures, HeldLineWaitsTheFullBoundOnceThenTheShortOne) {
  window_ = createQuietMainWindow();
  AppState& state = *appStateOf(window_);
  state.line.baudRate = 115200;
  HANDLE readerEnd = openLineThatTakesNothing(state, "vyr-held-line-short");
  ASSERT_NE(readerEnd, INVALID_HANDLE_VALUE);
  ASSERT_NE(state.port.comHandle, INVALID_HANDLE_VALUE);
  const std::string held(8192, 'x');
  const std::string report = "<Com Error 0x3e3>";
  auto heldWrite = [&](bool shortBound, const std::string& what) {
    const auto start = std::chrono::steady_clock::now();
    serialWrite(window_, held.data(), static_cast<DWORD>(held.size()));
    expectWaitedItsBound(msSince(start), writeWaitLimitMs(115200, 8192, shortBound), what);
  };

  {
    HangGuard guard(readerEnd, 60000);
    heldWrite(false, "first held write: full bound");
    for (int i = 2; i <= 4; ++i)
      heldWrite(true, "held write " + std::to_string(i) + ": short bound");
    EXPECT_EQ(std::string(state.terminal.screen, 4 * report.size()), repeated(report, 4))
        << "every write is reported";

    // The line takes bytes again: a write completes, without a report.
    drainLine(readerEnd);
    serialWrite(window_, "ve\r", 3);
    EXPECT_EQ(state.terminal.screen[4 * report.size()], ' ') << "a completed write prints nothing";
    drainLine(readerEnd);

    heldWrite(false, "held write after a completed one: full bound");
  }
  EXPECT_EQ(std::string(state.terminal.screen, 5 * report.size()), repeated(report, 5));
}

// Enable DAC Test on a held line: its 16 lines are each reported, and the
// window is held for one full bound and 15 short ones, not 16 full ones
// (about 6.5 s instead of 33 s at 38400 baud).
TEST_F(SerialFailures, DacTestOnAHeldLineWaitsOneFullBoundThenShortOnes) {
  window_ = createQuietMainWindow();
  AppState& state = *appStateOf(window_);
  ASSERT_EQ(state.line.baudRate, 38400u);
  HANDLE readerEnd = openLineThatTakesNothing(state, "vyr-held-line-dac");
  ASSERT_NE(readerEnd, INVALID_HANDLE_VALUE);
  ASSERT_NE(state.port.comHandle, INVALID_HANDLE_VALUE);
  // The line's buffer is filled first, so that the first of the 16 lines is
  // already held.
  const std::string fill(64, 'f');
  serialWrite(window_, fill.data(), static_cast<DWORD>(fill.size()));
  ASSERT_EQ(state.terminal.screen[0], ' ') << "the buffer took the filling write";

  // The 16 lines: eight pattern definitions of 39 bytes, then eight starts
  // of 16 bytes, each followed by 10 ms; the command adds 500 ms.
  long long expectedMs = writeWaitLimitMs(38400, 39, false) + 16 * 10 + 500;
  expectedMs += 7 * writeWaitLimitMs(38400, 39, true) + 8 * writeWaitLimitMs(38400, 16, true);
  const long long allFullMs =
      8 * writeWaitLimitMs(38400, 39, false) + 8 * writeWaitLimitMs(38400, 16, false) + 660;
  long long tookMs = 0;
  {
    HangGuard guard(readerEnd, 60000);
    const auto start = std::chrono::steady_clock::now();
    SendMessageA(window_, WM_COMMAND, IDM_DAC_TEST, 0);
    tookMs = msSince(start);
  }
  printf(
      "Enable DAC Test on a held line: %lld ms (one full bound and 15 short ones: %lld ms; "
      "16 full bounds: %lld ms)\n",
      tookMs, expectedMs, allFullMs);
  const std::string report = "<Com Error 0x3e3>";
  EXPECT_EQ(std::string(state.terminal.screen, 16 * report.size()), repeated(report, 16))
      << "each of the 16 lines is reported";
  EXPECT_EQ(state.terminal.screen[16 * report.size()], ' ') << "and nothing more";
  // Below: no wait shorter than its bound (2 ms for the clocks, as above).
  // Above: 1500 ms for a loaded machine over 16 writes and 17 pauses, less
  // than the 1750 ms that a second full bound would add.
  EXPECT_GE(tookMs, expectedMs - kEarlyMs);
  EXPECT_LE(tookMs, expectedMs + 1500);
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
