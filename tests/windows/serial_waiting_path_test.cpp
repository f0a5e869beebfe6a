// The reader thread on a line with the modem lines of a real port (the
// test rig's preload gives COM2's pseudo-terminal DTR, RTS, CTS, DSR, DCD and
// RING): its wait for a character pends until a byte arrives, Disconnect
// ends it wherever it meets the reader, and the far end sees DTR and RTS as
// the station's settings drive them.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "res/resource.h"
#include "state/app_state.h"
#include "support/com_port.h"
#include "support/far_end.h"
#include "support/station_window.h"

using com_port::openComPort;
using far_end::FarEnd;
using far_end::FarEndLines;
using far_end::farEndPort;
using station_window::QuietMainWindowTest;

namespace {

using Changes = std::vector<std::string>;

// Runs the window's messages until `done` holds or the time is up.
template <typename Condition>
bool within(DWORD ms, Condition done) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (done()) return true;
    if (GetTickCount() - start >= ms) return false;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    Sleep(5);
  }
}

bool screenStartsWith(const AppState& state, const std::string& text) {
  return std::string(state.terminal.screen, text.size()) == text;
}

class WaitingPath : public QuietMainWindowTest {
 protected:
  void SetUp() override {
    if (farEndPort() == 0) GTEST_SKIP() << "no far end (host tree not built)";
    controller_ = std::make_unique<FarEnd>(farEndPort());
    lines_ = std::make_unique<FarEndLines>(farEndPort("VYR_FAR_END_READY", "control="));
    ASSERT_TRUE(controller_->connected());
    ASSERT_TRUE(lines_->connected());
    lines_->changes();  // what earlier tests did to the lines
  }
  void connect(const std::string& settings = "") {
    open("[Serial Port]\r\nPort=2\r\nBaudRate=9600\r\n" + settings);
    SendMessageA(window_, WM_COMMAND, IDM_CONNECT, 0);
    ASSERT_TRUE(state_->port.connected);
    ASSERT_EQ(controller_->receive(2000, 1), "\n");
  }
  void disconnect() { SendMessageA(window_, WM_COMMAND, IDM_DISCONNECT, 0); }
  // Until the reader thread sits in a wait that pended after the count `before`.
  bool waitPendsAfter(uint32_t before) {
    return within(5000, [&] { return state_->port.readerTally.waitsPended > before; });
  }

  std::unique_ptr<FarEnd> controller_;
  std::unique_ptr<FarEndLines> lines_;
};

TEST_F(WaitingPath, BytesAfterALongIdleArriveThroughACompletedWait) {
  connect();
  const ReaderTally& tally = state_->port.readerTally;
  ASSERT_TRUE(waitPendsAfter(0));
  const uint32_t failedBefore = tally.failedWaits, byWaitBefore = tally.charactersByWait;

  // A second of silence: a wait on a real port pends all along; it never
  // fails as a wait on a line without modem lines does (every few ms).
  HANDLE idle = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  WaitForSingleObject(idle, 1000);
  CloseHandle(idle);
  EXPECT_EQ(tally.failedWaits, failedBefore) << "the waits failed instead of pending";

  controller_->send("PMON> ");
  EXPECT_TRUE(within(5000, [&] { return screenStartsWith(*state_, "PMON> "); }))
      << std::string(state_->terminal.screen, kScreenColumns);
  EXPECT_GT(tally.charactersByWait, byWaitBefore) << "the bytes came by another path";
  EXPECT_EQ(tally.failedWaits, failedBefore);
  disconnect();
}

// Disconnect clears the event mask, which ends the reader's pending wait at
// once; the reader never has to end the wait itself. One second is the
// bound a technician would call prompt, against Wine's 1 ms polling of the
// wait and a loaded machine.
TEST_F(WaitingPath, DisconnectEndsAPendingWaitWithinASecondAndFreesThePort) {
  connect();
  ASSERT_TRUE(waitPendsAfter(0));
  const uint32_t endedByReader = state_->port.readerTally.waitsEndedByReader;

  const DWORD start = GetTickCount();
  disconnect();
  const DWORD took = GetTickCount() - start;
  printf("disconnect with a pending wait took %lu ms\n", took);
  EXPECT_LT(took, 1000u);
  EXPECT_EQ(state_->port.readerTally.waitsEndedByReader, endedByReader)
      << "the cleared event mask did not end the pending wait";
  EXPECT_EQ(state_->port.readerThread, nullptr);

  HANDLE port = openComPort("COM2", FILE_FLAG_OVERLAPPED);
  EXPECT_NE(port, INVALID_HANDLE_VALUE) << "the port is still held";
  if (port != INVALID_HANDLE_VALUE) CloseHandle(port);
}

// Disconnect's clearing of the event mask may land between the reader's
// test of the flag and its next wait. That wait then begins under a zero
// mask, and Wine keeps it pending whatever CancelIo says. Here the test
// clears the mask first, as that Disconnect would have, lets the reader
// begin its wait, and then clears the flag and signals the stop: the reader
// must end its own wait.
TEST_F(WaitingPath, DisconnectNeverHangsWhenTheWaitBeganAfterTheMaskWasCleared) {
  connect();
  ReaderTally& tally = state_->port.readerTally;
  ASSERT_TRUE(waitPendsAfter(0));
  const uint32_t pended = tally.waitsPended, endedByReader = tally.waitsEndedByReader;
  SetCommMask(state_->port.comHandle, 0);
  ASSERT_TRUE(waitPendsAfter(pended)) << "the reader began no wait under the zero mask";

  HANDLE thread = state_->port.readerThread;
  state_->port.connected = false;
  SetEvent(state_->port.readerStop);
  const bool ended = WaitForSingleObject(thread, 5000) == WAIT_OBJECT_0;
  EXPECT_TRUE(ended) << "the reader hangs in a wait begun under a zero mask";
  if (!ended) SetCommMask(state_->port.comHandle, EV_RXCHAR);  // let it go, so the test ends
  EXPECT_EQ(tally.waitsEndedByReader, endedByReader + 1);
  EXPECT_EQ(tally.waitsAbandoned, 0u) << "the reader's own end of its wait did not take";

  const DWORD start = GetTickCount();
  disconnect();
  EXPECT_LT(GetTickCount() - start, 1000u);
  EXPECT_EQ(state_->port.comHandle, nullptr);
}

// What the far end sees of DTR and RTS, in order, for each setting of the
// serial settings dialog's handshake boxes: connect sets them as the DCB
// asks and then raises DTR; disconnect drops DTR. Each row starts from both
// lines low, as a port no program has opened. Wine does not drive DTR by a
// DTR/DSR handshake (a PC's driver raises it while the input queue has
// room), so with that box ticked DTR rises only at the connect's SETDTR.
struct LinesRow {
  const char* name;
  const char* flow;
  Changes atConnect;
  Changes atDisconnect;
};

// Lowers COM2's DTR and RTS through a port of the test's own.
bool lowerBothLines() {
  HANDLE port = openComPort("COM2", FILE_FLAG_OVERLAPPED);
  if (port == INVALID_HANDLE_VALUE) return false;
  const bool lowered = EscapeCommFunction(port, CLRDTR) && EscapeCommFunction(port, CLRRTS);
  CloseHandle(port);
  return lowered;
}

TEST_F(WaitingPath, ConnectRaisesDtrAndDisconnectDropsItForEachFlowSetting) {
  const LinesRow rows[] = {
      {"no handshake", "0", {"dtr=1 rts=0", "dtr=1 rts=1"}, {"dtr=0 rts=1"}},
      {"DTR/DSR", "1", {"dtr=0 rts=1", "dtr=1 rts=1"}, {"dtr=0 rts=1"}},
      {"RTS/CTS", "2", {"dtr=1 rts=0", "dtr=1 rts=1"}, {"dtr=0 rts=1"}},
      {"DTR/DSR and RTS/CTS", "3", {"dtr=0 rts=1", "dtr=1 rts=1"}, {"dtr=0 rts=1"}},
      {"XON/XOFF alone", "4", {"dtr=1 rts=0", "dtr=1 rts=1"}, {"dtr=0 rts=1"}},
  };
  for (const LinesRow& row : rows) {
    ASSERT_TRUE(lowerBothLines()) << row.name;
    lines_->changes();
    connect(std::string("FlowControl=") + row.flow + "\r\n");
    EXPECT_EQ(lines_->changes(), row.atConnect) << row.name;
    EXPECT_EQ(lines_->lines(), "dtr=1 rts=1 cts=1 dsr=1 dcd=1 ring=0") << row.name;
    disconnect();
    EXPECT_EQ(lines_->changes(), row.atDisconnect) << row.name;
    DestroyWindow(window_);
    window_ = nullptr;
  }
}

}  // namespace
