// The motion endpoint over loopback: handles, axis configuration, moves
// that follow over time, at-target waits, status bits, faults, and the
// numbered controller commands.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "control_client.h"
#include "sim_launcher.h"
#include "child_programs.h"
#include "motion_client.h"
#include "test_files.h"

namespace {

using Clock = std::chrono::steady_clock;

// Returns whole milliseconds since t on the steady clock, which does not jump with wall-clock
// changes.
long long msSince(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// Each test gets its own simulator and a motion connection holding one open handle. Requests are
// text lines, answered "ok ..." or "err <code> <text>".
struct Motion : ::testing::Test {
  vctl::SimProcess sim{child_programs::simOptions(true)};
  motion_client::MotionClient c;
  std::string h;  // handle text

  void SetUp() override {
    ASSERT_TRUE(sim.running()) << sim.error();
    ASSERT_TRUE(motion_client::motionConnect(c, static_cast<uint16_t>(sim.info().motionPort)));
    // "open 0 2" answers "ok <handle>", and the text after "ok " is kept in h for every later
    // request.
    std::string open = call("open 0 2");
    ASSERT_EQ(open.substr(0, 3), "ok ") << open;
    h = open.substr(3);
  }
  std::string call(const std::string& request) { return motion_client::motionCall(c, request); }
  // Builds "<verb> <handle> <axis>" plus rest when given; e.g. onAxis("setpos", 1, "0") with h =
  // "1" sends "setpos 1 1 0".
  std::string onAxis(const std::string& verb, int axis, const std::string& rest = "") {
    return call(verb + " " + h + " " + std::to_string(axis) + (rest.empty() ? "" : " " + rest));
  }
  // Enables the axis and zeroes both its position and its getaux reading, so each move starts from
  // 0.
  void prepare(int axis) {
    ASSERT_EQ(onAxis("enable", axis, "1"), "ok");
    ASSERT_EQ(onAxis("setpos", axis, "0"), "ok");
    ASSERT_EQ(onAxis("setaux", axis, "0"), "ok");
  }
};

// Handles count up from 1 and work only on the connection that opened them, yet open_handles
// counts both. A closed handle stays invalid.
TEST_F(Motion, HandlesBelongToTheirConnection) {
  EXPECT_EQ(h, "1");
  EXPECT_EQ(call("open 0 2"), "ok 2");
  motion_client::MotionClient other;
  ASSERT_TRUE(motion_client::motionConnect(other, static_cast<uint16_t>(sim.info().motionPort)));
  EXPECT_EQ(motion_client::motionCall(other, "getpos " + h + " 1"), "err -3 bad handle");
  EXPECT_EQ(sim.control("get open_handles").status, "2");
  EXPECT_EQ(call("close 2"), "ok");
  EXPECT_EQ(call("close 2"), "err -3 bad handle");
  EXPECT_EQ(call("getpos 99 1"), "err -3 bad handle");
  EXPECT_EQ(call("fly 1 2"), "err -1 unknown request");
  EXPECT_EQ(call(""), "err -1 unknown request");
  EXPECT_EQ(onAxis("getpos", 9), "err -4 axis must be 1 to 8");
  EXPECT_EQ(onAxis("setpos", 1, "abc"), "err -1 bad arguments");
}

TEST_F(Motion, HandlesCloseWithTheConnection) {
  // Closing the client socket is all it takes. The loop polls for up to 100 × 20 ms = 2 s until
  // the simulator has released the handle.
  vctl::closeFd(c.reader.fd);
  for (int i = 0; i < 100 && sim.control("get open_handles").status != "0"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(sim.control("get open_handles").status, "0");
}

TEST_F(Motion, OpenRefusals) {
  struct Row {
    const char* setup;
    const char* reply;
  };
  const Row rows[] = {
      {"fault open refuse -2", "err -2 "},
      {"fault open refuse -7", "err -7 "},
      {"fault open refuse 0", "ok 0"},
      {"mode pmon", "err -2 controller is in the boot monitor"},
  };
  // reset and mode firmware come before each setup so only this row's fault or mode applies. The
  // pmon row switches back to the boot monitor after firmware mode is set.
  for (const Row& r : rows) {
    ASSERT_TRUE(sim.control("reset").ok);
    ASSERT_TRUE(sim.control("mode firmware").ok);
    ASSERT_TRUE(sim.control(r.setup).ok);
    std::string reply = call("open 0 2");
    // Only the prefix is compared, so any text after the code is not checked.
    EXPECT_EQ(reply.compare(0, strlen(r.reply), r.reply), 0) << r.setup << ": " << reply;
  }
}

TEST_F(Motion, AxisConfiguration) {
  // Axis 9 is outside 1 to 8 but still answers "ok" with all fields zero. After the stepper fault
  // only the first 13 characters of axis 5's reply are compared.
  EXPECT_EQ(onAxis("axiscfg", 1), "ok 104 1 0 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
  EXPECT_EQ(onAxis("axiscfg", 9), "ok 104 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
  ASSERT_TRUE(sim.control("fault axis 5 type stepper off").ok);
  EXPECT_EQ(onAxis("axiscfg", 5).substr(0, 13), "ok 104 5 0 1 ");
}

// attarget answers only once the axis has arrived, so the time measured after it covers the whole
// move. The reading taken right after moverel must still be short of the target.
TEST_F(Motion, MoveFollowsOverTimeAndReturns) {
  prepare(1);
  auto start = Clock::now();
  ASSERT_EQ(onAxis("moverel", 1, "12345.0"), "ok");
  double early = std::stod(onAxis("getpos", 1).substr(3));
  EXPECT_GE(early, 0.0);
  EXPECT_LT(early, 12345.0) << "the move takes time";
  EXPECT_EQ(onAxis("attarget", 1, "5.0"), "ok 1");
  long long took = msSince(start);
  EXPECT_GE(took, 450) << "a 12345-unit move takes about 0.5 s";
  EXPECT_LT(took, 4000);
  EXPECT_EQ(onAxis("getpos", 1), "ok 12345");
  EXPECT_EQ(onAxis("getaux", 1), "ok 12345");
  // Moving back by -12345 returns exactly to 0.
  ASSERT_EQ(onAxis("moverel", 1, "-12345.0"), "ok");
  EXPECT_EQ(onAxis("attarget", 1, "5.0"), "ok 1");
  EXPECT_EQ(onAxis("getpos", 1), "ok 0");
  // Once disabled, the axis refuses moves with -5.
  EXPECT_EQ(onAxis("enable", 1, "0"), "ok");
  EXPECT_EQ(onAxis("moverel", 1, "5"), "err -5 axis 1 is not enabled; send enable first");
}

// Each row uses a new axis, 1 to 6, so a fault set for one row never touches another.
TEST_F(Motion, FaultsSpoilPositionAndEncoder) {
  ASSERT_TRUE(sim.control("speed 10000000").ok);  // moves of a few ms
  struct Row {
    const char* fault;
    const char* atTarget;
    const char* position;
    const char* encoder;
  };
  // Worked: "encoder offset 20" shifts only the encoder, 12345 + 20 = 12365. "position short 20"
  // stops both readings at 12345 - 20 = 12325. "motion stuck" never leaves 0, so attarget answers
  // "ok 0".
  const Row rows[] = {
      {nullptr, "ok 1", "ok 12345", "ok 12345"},
      {"encoder off", "ok 1", "ok 12345", "ok 0"},
      {"encoder offset 20", "ok 1", "ok 12345", "ok 12365"},
      {"encoder stuck", "ok 1", "ok 12345", "ok 0"},
      {"position short 20", "ok 1", "ok 12325", "ok 12325"},
      {"motion stuck", "ok 0", "ok 0", "ok 0"},
  };
  int axis = 1;
  for (const Row& r : rows) {
    if (r.fault) {
      ASSERT_TRUE(sim.control("fault axis " + std::to_string(axis) + " " + r.fault).ok);
    }
    prepare(axis);
    ASSERT_EQ(onAxis("moverel", axis, "12345"), "ok");
    EXPECT_EQ(onAxis("attarget", axis, "0.3"), r.atTarget) << (r.fault ? r.fault : "healthy");
    EXPECT_EQ(onAxis("getpos", axis), r.position) << (r.fault ? r.fault : "healthy");
    EXPECT_EQ(onAxis("getaux", axis), r.encoder) << (r.fault ? r.fault : "healthy");
    ++axis;
  }
}

// Bits 23, 24, 26 and 27 of the status word are the four opto inputs. The messages below name 26
// as limit + and 23 as home.
TEST_F(Motion, OptoInputsInTheStatusWord) {
  const unsigned optoBits = (1u << 23) | (1u << 24) | (1u << 26) | (1u << 27);
  auto status = [&](int axis) {
    // The status reply is "ok <decimal>", and the number after "ok " is parsed as unsigned.
    return static_cast<unsigned>(std::stoul(onAxis("status", axis).substr(3)));
  };
  EXPECT_EQ(status(1) & optoBits, 0u) << "a disabled axis drives no input";
  prepare(1);
  EXPECT_EQ(status(1) & optoBits, optoBits) << "a healthy box: every input active";
  EXPECT_TRUE(status(1) & 1u) << "enabled bit";
  // Limit + stays inactive for good. Home is inactive at first and must be active after the 0.8 s
  // wait below.
  ASSERT_TRUE(sim.control("fault axis 2 opto limit+ never").ok);
  ASSERT_TRUE(sim.control("fault axis 2 opto home after 0.6").ok);
  prepare(2);
  unsigned s = status(2);
  EXPECT_FALSE(s & (1u << 26)) << "limit + never";
  EXPECT_TRUE(s & (1u << 27));
  EXPECT_TRUE(s & (1u << 24));
  EXPECT_FALSE(s & (1u << 23)) << "home not yet";
  auto start = Clock::now();
  // "wait <handle> 0.8" must take at least 780 ms before answering.
  EXPECT_EQ(call("wait " + h + " 0.8"), "ok");
  EXPECT_GE(msSince(start), 780);
  EXPECT_TRUE(status(2) & (1u << 23)) << "home after 0.6 s";
  EXPECT_FALSE(status(2) & (1u << 26));
}

// Requests take the form "cmd <handle> <number> <type> <argument>". Each accepted one is logged in
// order by the cmds control request, and some also change the simulator's state.
TEST_F(Motion, NumberedCommandsRecordedWithEffect) {
  const std::string files[] = {"cmd " + h + " 61 0 -",           "cmd " + h + " 130 2 0",
                               "cmd " + h + " 154 2 3103784976", "cmd " + h + " 154 2 -1191182320",
                               "cmd " + h + " 158 2 1004",       "cmd " + h + " 158 2 11"};
  for (const std::string& req : files) EXPECT_EQ(call(req), "ok") << req;
  // Under number 158, the value 77 is refused with -6, while 1004 and 11 are accepted.
  EXPECT_EQ(call("cmd " + h + " 158 2 77").substr(0, 6), "err -6");
  EXPECT_EQ(call("cmd " + h + " 130 2 x"), "err -1 type 2 needs a 32-bit decimal argument");
  EXPECT_EQ(call("cmd " + h + " 1 9 x").substr(0, 6), "err -5");
  // 279 accepts a name with a blank, but 273 on that name fails with -6 while no such file is in
  // home/user.
  EXPECT_EQ(call("cmd " + h + " 279 5 home all.vyr1"), "ok");
  EXPECT_EQ(call("cmd " + h + " 273 5 home all.vyr1").substr(0, 6), "err -6")
      << "file not uploaded";
  // Once the file exists in home/user, both 279 and 273 accept its name.
  test_files::writeFile(sim.info().root + "/home/user/home_all.vyr1", "x\n");
  EXPECT_EQ(call("cmd " + h + " 279 5 home_all.vyr1"), "ok");
  EXPECT_EQ(call("cmd " + h + " 273 5 home_all.vyr1"), "ok");
  // The two 158 requests set config_model and fpga_model, and the last 273 leaves its name
  // pending. Both 279 names are registered, in order, comma-joined.
  auto st = vctl::keyValues(sim.control("state").lines);
  EXPECT_EQ(st["config_model"], "1004");
  EXPECT_EQ(st["fpga_model"], "11");
  EXPECT_EQ(st["macro_pending"], "home_all.vyr1");
  EXPECT_EQ(st["macros_registered"], "home all.vyr1,home_all.vyr1");
  vctl::ControlReply cmds = sim.control("cmds");
  ASSERT_GE(cmds.lines.size(), 6u);
  // Each cmds line starts with a field before its first blank; text keeps only what follows.
  auto text = [](const std::string& line) { return line.substr(line.find(' ') + 1); };
  EXPECT_EQ(text(cmds.lines[0]), "61 0 -");
  EXPECT_EQ(text(cmds.lines[1]), "130 2 0");
  EXPECT_EQ(text(cmds.lines[2]), "154 2 3103784976");
  // The negative argument is logged in its unsigned 32-bit form: -1191182320 + 4294967296 =
  // 3103784976, the same as the line before.
  EXPECT_EQ(text(cmds.lines[3]), "154 2 3103784976");
  EXPECT_EQ(text(cmds.lines[4]), "158 2 1004");
  vctl::ControlReply calls = sim.control("calls");
  ASSERT_FALSE(calls.lines.empty());
  // The calls log starts with SetUp's open and its reply.
  EXPECT_NE(calls.lines[0].find("open 0 2 -> ok 1"), std::string::npos) << calls.lines[0];
  EXPECT_TRUE(sim.control("calls clear").ok);
  EXPECT_TRUE(sim.control("calls").lines.empty());
}

}  // namespace
