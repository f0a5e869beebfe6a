// kvapi32.dll of the simulation against the virtual controller: opening
// and its failures, the BRK-320 test's calls (configuration, enable,
// positions, moves, at-target, wait, status flags), the numbered commands
// of zelcmdex, and the stack balance of every entry the station calls.
// What the controller received is read back through its control interface.
#include <gtest/gtest.h>

#include <chrono>

#include <winsock2.h>
#include <windows.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "motionlib/motion_library.h"
#include "support/loopback.h"
#include "support/scratch_folder.h"
#include "support/sim_controller.h"
#include "support/stack_call.h"

using loopback::freeTcpPort;
using scratch_folder::windowsPath;
using sim_controller::controlRequest;
using sim_controller::controlStatus;
using sim_controller::controlValue;
using sim_controller::logHas;
using sim_controller::prepareController;
using sim_controller::SimController;
using sim_controller::simController;
using stack_call::callMeasuringStack;
using stack_call::StackArguments;

namespace {

// The text of the OutputDebugString calls while a DebugOutputCapture lives.
std::string* capturedDebugOutput = nullptr;

// The text travels in the exception DBG_PRINTEXCEPTION_C, seen here by a
// vectored handler before the system handles it.
LONG CALLBACK captureDebugOutput(EXCEPTION_POINTERS* exception) {
  const EXCEPTION_RECORD* record = exception->ExceptionRecord;
  if (record->ExceptionCode == DBG_PRINTEXCEPTION_C && record->NumberParameters >= 2 &&
      capturedDebugOutput != nullptr) {
    // OutputDebugStringA puts the length in ExceptionInformation[0] and the text pointer in [1].
    // When the length counts a trailing NUL, that NUL is dropped, so successive outputs join into
    // one string.
    const char* text = reinterpret_cast<const char*>(record->ExceptionInformation[1]);
    size_t length = static_cast<size_t>(record->ExceptionInformation[0]);
    if (text != nullptr)
      capturedDebugOutput->append(text,
                                  length > 0 && text[length - 1] == '\0' ? length - 1 : length);
  }
  // Continuing the search leaves the exception to the system's normal handling, so the capture
  // only watches.
  return EXCEPTION_CONTINUE_SEARCH;
}

// Collects what this process writes with OutputDebugString while it lives.
// One at a time.
class DebugOutputCapture {
 public:
  DebugOutputCapture() {
    capturedDebugOutput = new std::string;
    // The first argument 1 puts this handler ahead of other vectored handlers. The handler has no
    // context of its own and writes through the global, which is why only one capture may live at
    // a time: a second one would replace the string and the first one's destructor would delete
    // it.
    handler_ = AddVectoredExceptionHandler(1, captureDebugOutput);
  }
  ~DebugOutputCapture() {
    // The handler is removed before the string is deleted, so it never appends to freed memory.
    RemoveVectoredExceptionHandler(handler_);
    delete capturedDebugOutput;
    capturedDebugOutput = nullptr;
  }
  DebugOutputCapture(const DebugOutputCapture&) = delete;
  DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;
  // Returns a copy of the text so far, or an empty string once no capture is alive.
  std::string text() const { return capturedDebugOutput ? *capturedDebugOutput : std::string(); }

 private:
  void* handler_;
};

// Elapsed times on a steady clock: under Wine GetTickCount follows a tick
// the server updates, which may lag by more than the tolerances here.
using Clock = std::chrono::steady_clock;
long long msSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Typed entry points of kvapi32.dll. Each pointer stays null when the library or that export is
// missing, so callers check the ones they rely on.
struct Api {
  HMODULE library = nullptr;
  KVOpenEntry open = nullptr;
  KVCloseEntry close = nullptr;
  KVGetAxisConfigurationEntry axisConfiguration = nullptr;
  KVEnableAxisEntry enableAxis = nullptr;
  KVSetPositionEntry setPosition = nullptr;
  KVSetAuxEncPosEntry setAux = nullptr;
  KVMoveRelativeEntry moveRelative = nullptr;
  KVIsAtTargetEntry isAtTarget = nullptr;
  KVGetPositionExEntry getPosition = nullptr;
  KVGetAuxEncPosExEntry getAux = nullptr;
  KVWaitEntry wait = nullptr;
  KVGetStatusEntry getStatus = nullptr;
  KVDecodeStatusEntry decodeStatus = nullptr;
  zelcmdexEntry command = nullptr;
};

// GetProcAddress returns FARPROC, and casting it through void* turns it into the typed entry
// pointer T.
template <typename T>
void bind(HMODULE library, const char* name, T* slot) {
  *slot = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

Api loadApi() {
  Api api;
  api.library = LoadLibraryA(windowsPath(SIM_STATION_DIR "/kvapi32.dll").c_str());
  // On a failed load every entry stays null, and callers check library first.
  if (api.library == nullptr) return api;
  bind(api.library, "KVOpen", &api.open);
  bind(api.library, "KVClose", &api.close);
  bind(api.library, "KVGetAxisConfiguration", &api.axisConfiguration);
  bind(api.library, "KVEnableAxis", &api.enableAxis);
  bind(api.library, "KVSetPosition", &api.setPosition);
  bind(api.library, "KVSetAuxEncPos", &api.setAux);
  bind(api.library, "KVMoveRelative", &api.moveRelative);
  bind(api.library, "KVIsAtTarget", &api.isAtTarget);
  bind(api.library, "KVGetPositionEx", &api.getPosition);
  bind(api.library, "KVGetAuxEncPosEx", &api.getAux);
  bind(api.library, "KVWait", &api.wait);
  bind(api.library, "KVGetStatus", &api.getStatus);
  bind(api.library, "KVDecodeStatus", &api.decodeStatus);
  bind(api.library, "zelcmdex", &api.command);
  return api;
}

void pointAtController(const SimController& sim) {
  // KVOpen reads these variables when it is called, not when the library loads: the open-failure
  // cases change them after SetUp has already loaded the library, and they still take effect.
  SetEnvironmentVariableA("VYR_SIM_HOST", "127.0.0.1");
  SetEnvironmentVariableA("VYR_SIM_MOTION_PORT", std::to_string(sim.motionPort).c_str());
}

class SimMotion : public ::testing::Test {
 protected:
  void SetUp() override {
    sim_ = simController();
    // Skipping here also skips the test body and TearDown's close, since handle_ stays 0.
    if (!sim_.present) GTEST_SKIP() << "no virtual controller (host tree not built)";
    ASSERT_TRUE(prepareController(sim_, "firmware"));
    pointAtController(sim_);
    api_ = loadApi();
    ASSERT_NE(api_.library, nullptr) << GetLastError();
    ASSERT_NE(api_.command, nullptr);
  }
  void TearDown() override {
    // Only a positive handle is closed. Tests that replace handle_ themselves keep it current so
    // this close still matches.
    if (handle_ > 0) api_.close(handle_);
  }
  void open() {
    // A failed ASSERT here returns only from open(), not from the calling test.
    handle_ = api_.open(1, 2, "");
    ASSERT_GT(handle_, 0) << "KVOpen against the virtual controller";
  }
  std::vector<std::string> calls() { return controlRequest(sim_, "calls"); }

  SimController sim_;
  Api api_;
  int32_t handle_ = 0;
};

TEST_F(SimMotion, OpenGivesAHandleThatCloseReleases) {
  int32_t result = api_.open(7, 2, "");
  // The low 16 bits are read as a signed handle; the next check also requires the upper 16 bits of
  // the result to be zero.
  int16_t handle = static_cast<int16_t>(result & 0xffff);
  ASSERT_GT(handle, 0);
  EXPECT_EQ(result, handle) << "the whole 32-bit result is the handle";
  EXPECT_EQ(controlValue(sim_, "open_handles"), "1");
  EXPECT_TRUE(logHas(calls(), "open 7 2 -> ok " + std::to_string(handle)));
  EXPECT_EQ(api_.close(handle), 0);
  EXPECT_EQ(controlValue(sim_, "open_handles"), "0");
  // Closing the same handle a second time must fail with a negative code.
  EXPECT_LT(api_.close(handle), 0) << "a closed handle is gone";
}

// A loopback listener that answers the first request line of one client
// with a fixed text (or closes at once when it is empty).
class OneShotServer {
 public:
  explicit OneShotServer(std::string answer) : answer_(std::move(answer)) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The address is zero apart from family and host, so port 0 lets the system pick a free port,
    // which getsockname reads back. This is Winsock's bind: a SOCKET does not convert to the
    // HMODULE that the template bind above takes.
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 1);
    int length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Serving on its own thread lets the constructor return, so KVOpen can connect from the test
    // thread.
    thread_ = std::thread([this] { serve(); });
  }
  ~OneShotServer() {
    closesocket(listener_);
    thread_.join();
  }
  int port() const { return port_; }

 private:
  void serve() {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(listener_, &readable);
    timeval timeout = {10, 0};
    // Waits at most 10 s for one client; with none, the thread ends without accepting.
    if (select(0, &readable, nullptr, nullptr, &timeout) <= 0) return;
    SOCKET client = accept(listener_, nullptr, nullptr);
    if (client == INVALID_SOCKET) return;
    // Only one recv of up to 256 bytes is done before the answer goes out. With an empty answer
    // the client is closed without anything being read.
    if (!answer_.empty()) {
      char buffer[256];
      recv(client, buffer, sizeof buffer, 0);
      send(client, answer_.data(), static_cast<int>(answer_.size()), 0);
    }
    closesocket(client);
  }

  std::string answer_;
  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
  std::thread thread_;
};

struct OpenFailure {
  const char* name;
  // Prepares the case; may return an object to keep alive during the call.
  std::function<std::shared_ptr<void>(const SimController&)> arrange;
  int32_t expected;
  bool reachesController;     // whether the controller sees the open request
  const char* debugLineSays;  // what the line on the debugger output names
};
void PrintTo(const OpenFailure& row, std::ostream* out) { *out << row.name; }

// Each case changes either the process environment or the controller before KVOpen(1, 2, "").
// Environment changes outlast the test, but SetUp sets both variables again for every SimMotion
// test.
const OpenFailure kOpenFailures[] = {
    {"HostOutsideLoopback",
     [](const SimController&) {
       // Both host rows expect the library to refuse the text before connecting, so the controller
       // never sees an open.
       SetEnvironmentVariableA("VYR_SIM_HOST", "0.0.0.0");
       return std::shared_ptr<void>();
     },
     -1, false, "VYR_SIM_HOST is '0.0.0.0', not a loopback address"},
    {"HostName",
     [](const SimController&) {
       SetEnvironmentVariableA("VYR_SIM_HOST", "localhost");
       return std::shared_ptr<void>();
     },
     -1, false, "VYR_SIM_HOST is 'localhost', not a loopback address"},
    {"PortZero",
     [](const SimController&) {
       SetEnvironmentVariableA("VYR_SIM_MOTION_PORT", "0");
       return std::shared_ptr<void>();
     },
     -1, false, "VYR_SIM_MOTION_PORT is '0', not a port number"},
    {"ConnectionClosedAtOnce",
     [](const SimController&) {
       // This row and the next point the port at a OneShotServer instead of the controller, which
       // is why the controller never logs "open 1 2" for them.
       auto server = std::make_shared<OneShotServer>("");
       SetEnvironmentVariableA("VYR_SIM_MOTION_PORT", std::to_string(server->port()).c_str());
       return std::shared_ptr<void>(server);
     },
     -1, false, "did not answer 'open 1 2'"},
    {"AnswerNotUnderstood",
     [](const SimController&) {
       auto server = std::make_shared<OneShotServer>("hello\n");
       SetEnvironmentVariableA("VYR_SIM_MOTION_PORT", std::to_string(server->port()).c_str());
       return std::shared_ptr<void>(server);
     },
     -1, false, "answer 'hello' was not understood"},
    {"ControllerInBootMonitor",
     [](const SimController& sim) {
       controlStatus(sim, "mode pmon");
       return std::shared_ptr<void>();
     },
     -2, true, "KVOpen refused (-2): controller is in the boot monitor"},
    {"RefusedWithCode",
     [](const SimController& sim) {
       controlStatus(sim, "fault open refuse -5");
       return std::shared_ptr<void>();
     },
     -5, true, "KVOpen refused (-5)"},
    {"RefusedWithZero",
     [](const SimController& sim) {
       // A handle of 0 from the controller still counts as a failure, and 0 is what KVOpen passes
       // back.
       controlStatus(sim, "fault open refuse 0");
       return std::shared_ptr<void>();
     },
     0, true, "handle 0, which is not usable"},
};

class SimOpenFailure : public SimMotion, public ::testing::WithParamInterface<OpenFailure> {};

TEST_P(SimOpenFailure, GivesTheCodeAndKeepsNothing) {
  // keep holds any OneShotServer alive until the end of the test.
  std::shared_ptr<void> keep = GetParam().arrange(sim_);
  // Capturing starts after arrange, so the text searched below is what appears during the open.
  DebugOutputCapture debugger;
  const DWORD start = GetTickCount();
  int32_t result = api_.open(1, 2, "");
  EXPECT_NE(debugger.text().find(std::string("kvapi32 (simulation): ")), std::string::npos)
      << debugger.text();
  EXPECT_NE(debugger.text().find(GetParam().debugLineSays), std::string::npos) << debugger.text();
  // GetTickCount is coarse, which is enough for an 8 s bound.
  EXPECT_LT(GetTickCount() - start, 8000u) << "no long hang";
  // Worked case: -5 sign-extended is 0xFFFFFFFB, and its low 16 bits 0xFFFB read as int16 are -5
  // again, so the full result and its 16-bit form must agree.
  EXPECT_EQ(result, GetParam().expected) << "sign-extended to 32 bits";
  EXPECT_EQ(static_cast<int16_t>(result & 0xffff), GetParam().expected);
  // The log shows "open 1 2" only in the rows where the real controller was contacted.
  EXPECT_EQ(logHas(calls(), "open 1 2"), GetParam().reachesController);
  EXPECT_EQ(controlValue(sim_, "open_handles"), "0");
}

// The name lambda gives test names such as
// Sim/SimOpenFailure.GivesTheCodeAndKeepsNothing/PortZero.
INSTANTIATE_TEST_SUITE_P(Sim, SimOpenFailure, ::testing::ValuesIn(kOpenFailures),
                         [](const ::testing::TestParamInfo<OpenFailure>& info) {
                           return std::string(info.param.name);
                         });

// Not a SimMotion test, so it runs even without the virtual controller.
TEST(SimMotionOffline, NoControllerListeningGivesMinusOne) {
  SetEnvironmentVariableA("VYR_SIM_HOST", nullptr);
  const int port = freeTcpPort();
  SetEnvironmentVariableA("VYR_SIM_MOTION_PORT", std::to_string(port).c_str());
  Api api = loadApi();
  ASSERT_NE(api.open, nullptr);
  DebugOutputCapture debugger;
  EXPECT_EQ(api.open(1, 2, ""), -1);
  EXPECT_NE(debugger.text().find("no virtual controller at 127.0.0.1:" + std::to_string(port)),
            std::string::npos)
      << debugger.text();
}

TEST_F(SimMotion, MovesAsTheBoardTestDrivesThem) {
  open();
  // record[0] carries the record size in bytes in, and the remaining words start at zero.
  uint32_t record[kAxisConfigurationWords] = {kAxisConfigurationSize};
  ASSERT_EQ(api_.axisConfiguration(handle_, 1, record), 0);
  EXPECT_EQ(record[0], kAxisConfigurationSize) << "the size field stays";
  EXPECT_TRUE(record[3] & kAxisTestableTypeBit) << "axis 1 is of the type the test drives";
  ASSERT_EQ(api_.enableAxis(handle_, 1, 1), 0);
  EXPECT_EQ(api_.setPosition(handle_, 1, 0.0), 0);
  EXPECT_EQ(api_.setAux(handle_, 1, 0.0), 0);

  // The moves are relative. +12345 from 0 reaches 12345, then -12345 brings the axis back to 0,
  // and the encoder must match the position exactly both times.
  for (double distance : {12345.0, -12345.0}) {
    EXPECT_EQ(api_.moveRelative(handle_, 1, distance), 0);
    // The last argument is the time-out in seconds; compare the 0.5 case below, which waits about
    // 500 ms.
    EXPECT_EQ(api_.isAtTarget(handle_, 1, 5.0), 1) << "arrived within the time-out";
    double position = -1, encoder = -1;
    EXPECT_EQ(api_.getPosition(handle_, 1, &position), 0);
    EXPECT_EQ(api_.getAux(handle_, 1, &encoder), 0);
    double expected = distance > 0 ? 12345.0 : 0.0;
    EXPECT_NEAR(position, expected, 1e-6);
    EXPECT_NEAR(encoder, expected, 1e-6);
  }
  EXPECT_EQ(api_.enableAxis(handle_, 1, 0), 0);
  std::vector<std::string> log = calls();
  const std::string h = std::to_string(handle_);
  // The controller logs doubles without decimals when they are whole, so 0.0 shows as "0" and
  // 12345.0 as "12345".
  for (const std::string& call :
       {"axiscfg " + h + " 1 -> ok 104 1 0 2", "enable " + h + " 1 1 -> ok",
        "setpos " + h + " 1 0 -> ok", "setaux " + h + " 1 0 -> ok",
        "moverel " + h + " 1 12345 -> ok", "attarget " + h + " 1 5 -> ok 1",
        "moverel " + h + " 1 -12345 -> ok", "enable " + h + " 1 0 -> ok"})
    EXPECT_TRUE(logHas(log, call)) << "the controller saw: " << call;
}

struct ReadBackFault {
  const char* name;
  const char* fault;
  uint32_t axis;
  double position, encoder;
};
void PrintTo(const ReadBackFault& row, std::ostream* out) { *out << row.name; }

// Each fault is on its own axis. An encoder offset of 20 gives 12345 + 20 = 12365; stopping short
// by 20 gives 12345 - 20 = 12325 on both readings; a dead encoder reads 0.
const ReadBackFault kReadBackFaults[] = {
    {"Healthy", "", 2, 12345, 12345},
    {"EncoderOffBy20", "axis 2 encoder offset 20", 2, 12345, 12365},
    {"StopsShortBy20", "axis 3 position short 20", 3, 12325, 12325},
    {"EncoderDead", "axis 4 encoder off", 4, 12345, 0},
};

class SimReadBack : public SimMotion, public ::testing::WithParamInterface<ReadBackFault> {};

TEST_P(SimReadBack, PositionAndEncoderShowTheFault) {
  const ReadBackFault& row = GetParam();
  // The Healthy row has an empty fault text and sends no control request.
  if (row.fault[0] != '\0') {
    ASSERT_EQ(controlStatus(sim_, std::string("fault ") + row.fault), "ok");
  }
  open();
  // Return codes are not checked here; only the read-back values are.
  api_.enableAxis(handle_, row.axis, 1);
  api_.setPosition(handle_, row.axis, 0.0);
  api_.setAux(handle_, row.axis, 0.0);
  api_.moveRelative(handle_, row.axis, 12345.0);
  EXPECT_EQ(api_.isAtTarget(handle_, row.axis, 5.0), 1);
  double position = 0, encoder = 0;
  api_.getPosition(handle_, row.axis, &position);
  api_.getAux(handle_, row.axis, &encoder);
  EXPECT_NEAR(position, row.position, 1e-6);
  EXPECT_NEAR(encoder, row.encoder, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Sim, SimReadBack, ::testing::ValuesIn(kReadBackFaults),
                         [](const ::testing::TestParamInfo<ReadBackFault>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(SimMotion, AtTargetGivesUpAfterItsTimeOut) {
  ASSERT_EQ(controlStatus(sim_, "fault axis 4 motion stuck"), "ok");
  open();
  api_.enableAxis(handle_, 4, 1);
  api_.moveRelative(handle_, 4, 12345.0);
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(api_.isAtTarget(handle_, 4, 0.5), 0) << "not at the target";
  const long long elapsed = msSince(start);
  // A 0.5 s time-out gives at least 490 ms, allowing the 10 ms tolerance.
  EXPECT_GE(elapsed, 490) << "waited the time-out (10 ms tolerance)";
  EXPECT_LT(elapsed, 5000);
}

TEST_F(SimMotion, WaitTakesTheTimeGiven) {
  open();
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(api_.wait(handle_, 0.3), 0);
  EXPECT_GE(msSince(start), 290) << "10 ms tolerance: the controller's clock and this one";
  // The controller logs 0.3 as 0.29999999999999999, 17 significant digits, the form that reads
  // back as the same double.
  EXPECT_TRUE(logHas(calls(), "wait " + std::to_string(handle_) + " 0.29999999999999999 -> ok"));
  const Clock::time_point again = Clock::now();
  // An unknown handle is refused with -3, yet the wait still takes its time.
  EXPECT_EQ(api_.wait(4321, 0.2), -3) << "an unknown handle is refused";
  EXPECT_GE(msSince(again), 190) << "and the time still passes";
  // A negative time is refused with -8.
  EXPECT_EQ(api_.wait(handle_, -1.0), -8);
}

TEST_F(SimMotion, StatusFlagsFollowTheOptoInputs) {
  ASSERT_EQ(controlStatus(sim_, "fault axis 5 opto limit+ never"), "ok");
  ASSERT_EQ(controlStatus(sim_, "fault axis 5 opto home never"), "ok");
  open();
  api_.enableAxis(handle_, 5, 1);
  // getStatus returns the flag word, and decodeStatus picks one flag out of it.
  uint32_t status = api_.getStatus(handle_, 5);
  EXPECT_EQ(api_.decodeStatus(handle_, status, kStatusLimitPlus), 0);
  EXPECT_NE(api_.decodeStatus(handle_, status, kStatusLimitMinus), 0);
  EXPECT_NE(api_.decodeStatus(handle_, status, kStatusDriveFault), 0);
  EXPECT_EQ(api_.decodeStatus(handle_, status, kStatusCoarseHome), 0);
  // An unknown handle gives 0, so every flag reads as clear.
  EXPECT_EQ(api_.getStatus(4321, 5), 0u) << "an unknown handle reads as no flag set";
}

TEST(SimDecodeStatus, IsTheFlagsBit) {
  // decodeStatus needs no controller, so the port is removed and handle 0 is used.
  SetEnvironmentVariableA("VYR_SIM_MOTION_PORT", nullptr);
  Api api = loadApi();
  ASSERT_NE(api.decodeStatus, nullptr);
  struct Row {
    uint32_t word;
    int32_t flag;
    int32_t expected;
  } rows[] = {{1u << 26, 26, 1},
              {1u << 26, 27, 0},
              {0x0d800000u, 23, 1},
              {0x0d800000u, 24, 1},
              {0x0d800000u, 25, 0},
              {0x80000000u, 31, 1},
              {0xffffffffu, 32, 0},
              {0xffffffffu, -1, 0},
              {0, 0, 0},
              {1, 0, 1}};
  // Each row expects the bit numbered flag in word. 0x0d800000 has bits 23, 24, 26 and 27 set, so
  // flags 23 and 24 give 1 and flag 25 gives 0. Flags 32 and -1 lie outside the word and give 0
  // even for all ones.
  for (const Row& row : rows)
    EXPECT_EQ(api.decodeStatus(0, row.word, row.flag), row.expected)
        << std::hex << row.word << " flag " << std::dec << row.flag;
}

TEST_F(SimMotion, AxisConfigurationFillsOnlyWhatTheCallerHas) {
  ASSERT_EQ(controlStatus(sim_, "fault axis 6 type stepper off"), "ok");
  open();
  uint32_t record[kAxisConfigurationWords];
  struct Row {
    uint32_t axis;
    bool testable;
  } rows[] = {{1, true}, {8, true}, {6, false}, {9, false}};
  for (const Row& row : rows) {
    // The 0xab fill marks every word the call does not write.
    memset(record, 0xab, sizeof record);
    record[0] = kAxisConfigurationSize;
    EXPECT_EQ(api_.axisConfiguration(handle_, row.axis, record), 0) << row.axis;
    EXPECT_EQ((record[3] & kAxisTestableTypeBit) != 0, row.testable) << "axis " << row.axis;
  }
  // A caller whose record is only two words long gets only those.
  memset(record, 0xab, sizeof record);
  // record[0] is the caller's size in bytes: 8 covers words 0 and 1 only, so word 2 must keep the
  // fill.
  record[0] = 8;
  EXPECT_EQ(api_.axisConfiguration(handle_, 1, record), 0);
  EXPECT_EQ(record[0], 8u);
  EXPECT_EQ(record[1], 1u);
  EXPECT_EQ(record[2], 0xababababu) << "nothing written past the caller's size";
  // A null record is refused with -8.
  EXPECT_EQ(api_.axisConfiguration(handle_, 1, nullptr), -8);
}

TEST_F(SimMotion, NumberedCommandsReachTheController) {
  open();
  int32_t model = 1003;
  char macro[] = "5084_310_test.vyr1";
  // The argument goes in three ways: none, an int32 through a pointer, or text through a char
  // pointer.
  EXPECT_EQ(api_.command(handle_, 0, 61, nullptr, kArgumentNone), 0);
  EXPECT_EQ(api_.command(handle_, 0, 158, &model, kArgumentInteger), 0);
  EXPECT_EQ(api_.command(handle_, 0, 279, macro, kArgumentText), 0);
  std::vector<std::string> commands = controlRequest(sim_, "cmds");
  // Each command log line carries the command number, a type number and the value, with "-" when
  // there is none.
  EXPECT_TRUE(logHas(commands, " 61 0 -"));
  EXPECT_TRUE(logHas(commands, " 158 2 1003"));
  EXPECT_TRUE(logHas(commands, " 279 5 5084_310_test.vyr1"));
  // Commands 158 and 279 also change the controller's state, as the model and the pending macro
  // show.
  EXPECT_EQ(controlValue(sim_, "config_model"), "1003");
  EXPECT_EQ(controlValue(sim_, "macro_pending"), "5084_310_test.vyr1");
}

TEST_F(SimMotion, CommandArgumentsThatCannotTravelAreRefused) {
  open();
  // The line break would carry a second command, "279 5 b.vyr1", over the line-based protocol.
  char twoLines[] = "a.vyr1\r\n279 5 b.vyr1";
  char empty[] = "";
  struct Row {
    const char* name;
    void* argument;
    int32_t type;
  } rows[] = {{"IntegerWithoutPointer", nullptr, kArgumentInteger},
              {"TextWithoutPointer", nullptr, kArgumentText},
              {"TextWithLineBreak", twoLines, kArgumentText},
              {"EmptyText", empty, kArgumentText},
              {"UnknownType", empty, 7}};
  for (const Row& row : rows)
    EXPECT_EQ(api_.command(handle_, 0, 279, row.argument, row.type), -8) << row.name;
  // The cmds request returns only its closing ok line, which shows that none of the five calls
  // reached the controller.
  EXPECT_EQ(controlRequest(sim_, "cmds").size(), 1u) << "nothing sent: only the closing ok";
}

TEST_F(SimMotion, UnknownHandleIsRefusedWithoutAsking) {
  double position = 0;
  // Both calls are refused with -3, and the log check below shows no request reached the
  // controller.
  EXPECT_EQ(api_.getPosition(4321, 1, &position), -3);
  EXPECT_EQ(api_.moveRelative(4321, 1, 1.0), -3);
  EXPECT_FALSE(logHas(calls(), "4321"));
}

// Every entry the station calls removes exactly its arguments.
TEST_F(SimMotion, CalledEntriesBalanceTheStack) {
  open();
  uint32_t record[kAxisConfigurationWords] = {kAxisConfigurationSize};
  double value = 0;
  int32_t model = 1001;
  const uint32_t h = static_cast<uint32_t>(handle_);
  const int32_t kAnyResult = -100;
  struct Row {
    const char* name;
    StackArguments arguments;
    int32_t result;
  } rows[] = {
      {"KVGetAxisConfiguration", StackArguments().integer(h).integer(1).pointer(record), 0},
      {"KVEnableAxis", StackArguments().integer(h).integer(1).integer(1), 0},
      {"KVSetPosition", StackArguments().integer(h).integer(1).real(0.0), 0},
      {"KVSetAuxEncPos", StackArguments().integer(h).integer(1).real(0.0), 0},
      {"KVMoveRelative", StackArguments().integer(h).integer(1).real(10.0), 0},
      {"KVIsAtTarget", StackArguments().integer(h).integer(1).real(5.0), 1},
      {"KVGetPositionEx", StackArguments().integer(h).integer(1).pointer(&value), 0},
      {"KVGetAuxEncPosEx", StackArguments().integer(h).integer(1).pointer(&value), 0},
      {"KVWait", StackArguments().integer(h).real(0.01), 0},
      {"KVGetStatus", StackArguments().integer(h).integer(1), kAnyResult},
      {"KVDecodeStatus", StackArguments().integer(h).integer(1u << 24).integer(24), 1},
      {"zelcmdex",
       StackArguments().integer(h).integer(0).integer(158).pointer(&model).integer(
           kArgumentInteger),
       0},
      {"KVClose", StackArguments().integer(h), 0},
      {"KVOpen", StackArguments().integer(1).integer(2).pointer(""), 0 /* checked below */},
  };
  // Rows run in order. KVClose releases the handle the earlier rows used; KVOpen then makes a new
  // one, which handle_ takes so that TearDown closes it.
  for (Row& row : rows) {
    FARPROC entry = GetProcAddress(api_.library, row.name);
    ASSERT_NE(entry, nullptr) << row.name;
    int32_t result = -100;
    EXPECT_EQ(callMeasuringStack(entry, row.arguments, &result), 0)
        << row.name << " left bytes on the stack";
    if (std::string(row.name) == "KVOpen") {
      EXPECT_GT(result, 0);
      handle_ = result;
    } else if (row.result != kAnyResult) {
      EXPECT_EQ(result, row.result) << row.name;
    }
  }
}

}  // namespace
