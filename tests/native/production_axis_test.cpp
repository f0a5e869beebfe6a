// The BRK-320 axis test against scripted library answers: the report text it
// writes, its result, and the library calls it makes.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "production/brk320_axis_run.h"

namespace {

// Every expected call string carries this handle as "7", for example "enableAxis 7 2 1".
constexpr int32_t kHandle = 7;
// Waits are counted from 1, so a threshold of 0 is never a real wait and can stand for "the input
// never shows".
constexpr int kNever = 0;

// What the library answers. Positions and encoders are read after the
// forward and after the backward move; an opto input shows in the status
// from the given KVWait of the whole test on (counted from 1), or never.
struct Script {
  bool testableType = true;
  double forwardPosition = 12345.0;
  double forwardEncoder = 12345.0;
  double backwardPosition = -12345.0;
  double backwardEncoder = -12345.0;
  // With thresholds of 1, every opto input is already set at the first poll, so each input passes
  // after a single wait.
  int limitPlusFromWait = 1;
  int limitMinusFromWait = 1;
  int driveFaultFromWait = 1;
  int coarseHomeFromWait = 1;
};

// The library behind the entries: answers from the script, every call
// logged. The entries are plain functions, so they reach the library of the
// running test through `scripted`.
class ScriptedLibrary {
 public:
  // The entries are plain functions and reach this object only through the static pointer, so only
  // one ScriptedLibrary may be alive at a time; the destructor sets the pointer back to null.
  explicit ScriptedLibrary(const Script& script) : script_(script) { scripted = this; }
  ~ScriptedLibrary() { scripted = nullptr; }
  ScriptedLibrary(const ScriptedLibrary&) = delete;
  ScriptedLibrary& operator=(const ScriptedLibrary&) = delete;

  const AxisTestEntries& entries() const { return kEntries; }
  const std::vector<std::string>& calls() const { return calls_; }
  int waits() const { return waits_; }

 private:
  static ScriptedLibrary* scripted;
  static const AxisTestEntries kEntries;

  static int32_t MOTION_ENTRY_CALL getAxisConfiguration(int32_t handle, uint32_t axis,
                                                        void* configuration) {
    // Word 0 of the record is read as the size the caller filled in, which is why the trace shows
    // "size 104".
    uint32_t* record = static_cast<uint32_t*>(configuration);
    scripted->log("getAxisConfiguration", handle, axis, "size " + std::to_string(record[0]));
    // Every bit but the testable one is set for a rejected type; the last
    // word is written to show the record is 104 bytes long.
    record[3] = scripted->script_.testableType ? 0x2u : ~0x2u;
    // Word 25 covers bytes 100 to 103, the last word of a 104-byte record.
    record[25] = 0xFFFFFFFFu;
    return 0;
  }
  static int32_t MOTION_ENTRY_CALL enableAxis(int32_t handle, uint32_t axis, int32_t enable) {
    scripted->log("enableAxis", handle, axis, std::to_string(enable));
    return 0;
  }
  static int32_t MOTION_ENTRY_CALL setPosition(int32_t handle, uint32_t axis, double position) {
    scripted->log("setPosition", handle, axis, number(position));
    return 0;
  }
  static int32_t MOTION_ENTRY_CALL setAuxEncoderPosition(int32_t handle, uint32_t axis,
                                                         double position) {
    scripted->log("setAuxEncoderPosition", handle, axis, number(position));
    return 0;
  }
  static int32_t MOTION_ENTRY_CALL moveRelative(int32_t handle, uint32_t axis, double distance) {
    scripted->log("moveRelative", handle, axis, number(distance));
    // The direction of the latest move decides which scripted pair getPosition and
    // getAuxEncoderPosition return: a positive distance gives the forward values and a negative
    // one the backward values.
    scripted->forward_ = distance > 0;
    return 0;
  }
  static int32_t MOTION_ENTRY_CALL isAtTarget(int32_t handle, uint32_t axis,
                                              double timeoutSeconds) {
    scripted->log("isAtTarget", handle, axis, number(timeoutSeconds));
    return 0;
  }
  static int32_t MOTION_ENTRY_CALL getPosition(int32_t handle, uint32_t axis, double* position) {
    scripted->log("getPosition", handle, axis, "");
    const Script& script = scripted->script_;
    *position = scripted->forward_ ? script.forwardPosition : script.backwardPosition;
    return 0;
  }
  static int32_t MOTION_ENTRY_CALL getAuxEncoderPosition(int32_t handle, uint32_t axis,
                                                         double* position) {
    scripted->log("getAuxEncoderPosition", handle, axis, "");
    const Script& script = scripted->script_;
    *position = scripted->forward_ ? script.forwardEncoder : script.backwardEncoder;
    return 0;
  }
  static int32_t MOTION_ENTRY_CALL wait(int32_t handle, double seconds) {
    scripted->calls_.push_back("wait " + std::to_string(handle) + " " + number(seconds));
    // The opto inputs in getStatus depend on this count, so the number of waits the test makes
    // decides when each input appears.
    ++scripted->waits_;
    return 0;
  }
  static uint32_t MOTION_ENTRY_CALL getStatus(int32_t handle, uint32_t axis) {
    scripted->log("getStatus", handle, axis, "");
    const Script& script = scripted->script_;
    uint32_t status = 0;
    // Bits 26, 27, 24 and 23 stand for Limit +, Limit -, Drive Fault and Coarse Home, in the order
    // the run polls them.
    const std::pair<int, int> inputs[] = {{26, script.limitPlusFromWait},
                                          {27, script.limitMinusFromWait},
                                          {24, script.driveFaultFromWait},
                                          {23, script.coarseHomeFromWait}};
    // A bit is set once the wait count reaches its threshold; with limitPlusFromWait 3, bit 26 is
    // clear after waits 1 and 2 and set from wait 3 on.
    for (const auto& input : inputs)
      if (input.second != kNever && scripted->waits_ >= input.second) status |= 1u << input.first;
    return status;
  }
  static int32_t MOTION_ENTRY_CALL decodeStatus(int32_t handle, uint32_t status, int32_t flag) {
    scripted->calls_.push_back("decodeStatus " + std::to_string(handle) + " " +
                               std::to_string(flag));
    // The answer is just the bit at position flag of the status, so the run's flags must be the
    // bit numbers listed above.
    return (status >> flag) & 1u;
  }

  static std::string number(double value) {
    std::ostringstream text;
    // The default stream format prints 12345.0 as "12345" and 5.0 as "5", so the expected traces
    // show no decimals.
    text << value;
    return text.str();
  }
  void log(const char* entry, int32_t handle, uint32_t axis, const std::string& rest) {
    std::string call =
        std::string(entry) + " " + std::to_string(handle) + " " + std::to_string(axis);
    // Calls with nothing more to log end at the axis, as in "getPosition 7 2".
    if (!rest.empty()) call += " " + rest;
    calls_.push_back(call);
  }

  Script script_;
  bool forward_ = true;
  int waits_ = 0;
  std::vector<std::string> calls_;
};

ScriptedLibrary* ScriptedLibrary::scripted = nullptr;

// Aggregate initialisation fills the fields by position, so this order must match the field order
// of AxisTestEntries.
const AxisTestEntries ScriptedLibrary::kEntries = {getAxisConfiguration,
                                                   enableAxis,
                                                   setPosition,
                                                   setAuxEncoderPosition,
                                                   moveRelative,
                                                   isAtTarget,
                                                   getPosition,
                                                   getAuxEncoderPosition,
                                                   wait,
                                                   getStatus,
                                                   decodeStatus};

// The report box: what is left in it after the test.
struct TextReport {
  // The callbacks capture this, so the TextReport must outlive the run that uses them.
  AxisTestReport record() {
    AxisTestReport report;
    report.clear = [this] {
      text = "";
      ++clears;
    };
    report.append = [this](const char* piece) { text += piece; };
    return report;
  }
  // The report starts with older text so that a run that never clears would leave it visible;
  // clears counts how many times it was emptied.
  std::string text = "an earlier test's report\r\n";
  int clears = 0;
};

// A whole report of a tested axis: the four value lines ("value word") and
// the four opto result words.
std::string testedReport(int axis, const std::vector<std::string>& valueLines,
                         const std::vector<std::string>& optoWords) {
  // The four value lines are forward position, forward encoder, backward position and backward
  // encoder, in that order.
  const char* const valueLabels[] = {
      "    position: ", "    encoder:  ", "    position: ", "    encoder:  "};
  const char* const optoLabels[] = {"    Limit +:         ", "    Limit -:         ",
                                    "    Drive Fault:     ", "    Coarse Home:     "};
  std::string text = "Testing axis #" + std::to_string(axis) + "\r\n  Position Tests\r\n";
  // Each value string holds the number right-aligned to six characters plus the verdict, for
  // example " 12345 pass" or "     0 skipped".
  for (size_t i = 0; i < 4; ++i) text += valueLabels[i] + valueLines[i] + "\r\n";
  text += "  Opto Input Tests\r\n";
  for (size_t i = 0; i < 4; ++i) text += optoLabels[i] + optoWords[i] + "\r\n";
  return text;
}

const std::vector<std::string> kAllPass = {"pass", "pass", "pass", "pass"};

struct Row {
  const char* name;
  Script script;
  int axis;
  bool includeAux;
  std::string report;
  bool tested;
  int failures;
  int waits;
};

// Captureless lambdas convert to this function pointer; the change is applied to a default Script,
// so each row states only what it alters.
Script with(void (*change)(Script&)) {
  Script script;
  change(script);
  return script;
}

TEST(AxisTest, ReportAndResultFollowTheLibrarysAnswers) {
  // Taken together, the rows show an open window of 12345 ± 5: 12340.0 and 12350.0 fail while
  // 12340.5 passes, and in the same way -12350 and -12340 fail. Numbers print truncated toward
  // zero, so 12340.5 prints 12340 and -12349.9 prints -12349.
  const Row rows[] = {
      {"all pass with the encoder judged", Script{}, 3, true,
       "Testing axis #3\r\n"
       "  Position Tests\r\n"
       "    position:  12345 pass\r\n"
       "    encoder:   12345 pass\r\n"
       "    position: -12345 pass\r\n"
       "    encoder:  -12345 pass\r\n"
       "  Opto Input Tests\r\n"
       "    Limit +:         pass\r\n"
       "    Limit -:         pass\r\n"
       "    Drive Fault:     pass\r\n"
       "    Coarse Home:     pass\r\n",
       true, 0, 4},
      {"encoder skipped without the check box", Script{}, 1, false,
       testedReport(1, {" 12345 pass", " 12345 skipped", "-12345 pass", "-12345 skipped"},
                    kAllPass),
       true, 0, 4},
      {"12340.0 fails: the window is open below",
       with([](Script& s) { s.forwardPosition = 12340.0; }), 2, true,
       testedReport(2, {" 12340 fail", " 12345 pass", "-12345 pass", "-12345 pass"}, kAllPass),
       true, 1, 4},
      {"12350.0 fails: the window is open above",
       with([](Script& s) { s.forwardPosition = 12350.0; }), 2, true,
       testedReport(2, {" 12350 fail", " 12345 pass", "-12345 pass", "-12345 pass"}, kAllPass),
       true, 1, 4},
      {"12340.5 passes and prints truncated", with([](Script& s) { s.forwardPosition = 12340.5; }),
       2, true,
       testedReport(2, {" 12340 pass", " 12345 pass", "-12345 pass", "-12345 pass"}, kAllPass),
       true, 0, 4},
      {"backward window is open at both ends", with([](Script& s) {
         s.backwardPosition = -12350.0;
         s.backwardEncoder = -12340.0;
       }),
       4, true,
       testedReport(4, {" 12345 pass", " 12345 pass", "-12350 fail", "-12340 fail"}, kAllPass),
       true, 2, 4},
      {"-12349.9 passes and prints truncated toward zero",
       with([](Script& s) { s.backwardEncoder = -12349.9; }), 4, true,
       testedReport(4, {" 12345 pass", " 12345 pass", "-12345 pass", "-12349 pass"}, kAllPass),
       true, 0, 4},
      {"encoder off without the check box cannot fail", with([](Script& s) {
         // Without the check box the encoder value is still printed, -0.7 truncating to 0, but it
         // is marked skipped and never counts as a failure.
         s.forwardEncoder = -0.7;
         s.backwardEncoder = 0.0;
       }),
       5, false,
       testedReport(5, {" 12345 pass", "     0 skipped", "-12345 pass", "     0 skipped"},
                    kAllPass),
       true, 0, 4},
      {"encoder off with the check box fails twice", with([](Script& s) {
         s.forwardEncoder = 0.0;
         s.backwardEncoder = 0.0;
       }),
       5, true,
       testedReport(5, {" 12345 pass", "     0 fail", "-12345 pass", "     0 fail"}, kAllPass),
       true, 2, 4},
      {"all eight checks fail", with([](Script& s) {
         // Four value failures plus four opto failures give 8, and since no input ever shows, each
         // input is polled 10 times, giving 40 waits.
         s.forwardPosition = s.forwardEncoder = s.backwardPosition = s.backwardEncoder = 0.0;
         s.limitPlusFromWait = s.limitMinusFromWait = kNever;
         s.driveFaultFromWait = s.coarseHomeFromWait = kNever;
       }),
       8, true,
       testedReport(8, {"     0 fail", "     0 fail", "     0 fail", "     0 fail"},
                    {"fail", "fail", "fail", "fail"}),
       true, 8, 40},
      {"opto input active on the third wait; the next ones polled from the start",
       with([](Script& s) {
         // Limit + takes waits 1 to 3. Limit - is already set at wait 4, Drive Fault uses up 10
         // polls and fails, and Coarse Home passes at wait 15, giving 3 + 1 + 10 + 1.
         s.limitPlusFromWait = 3;
         s.driveFaultFromWait = kNever;
       }),
       6, true,
       testedReport(6, {" 12345 pass", " 12345 pass", "-12345 pass", "-12345 pass"},
                    {"pass", "pass", "fail", "pass"}),
       true, 1, 3 + 1 + 10 + 1},
      {"opto input active only on the tenth wait still passes",
       with([](Script& s) { s.coarseHomeFromWait = 13; }), 7, true,
       testedReport(7, {" 12345 pass", " 12345 pass", "-12345 pass", "-12345 pass"}, kAllPass),
       true, 0, 3 + 10},
      {"values beyond 32 bits print at the limits", with([](Script& s) {
         // These rows expect 1e12 to print as 2147483647, and both NaN and -1e12 as -2147483648;
         // only the backward encoder, left at -12345, passes.
         s.forwardPosition = 1e12;
         s.forwardEncoder = std::nan("");
         s.backwardPosition = -1e12;
       }),
       1, true,
       testedReport(1, {"2147483647 fail", "-2147483648 fail", "-2147483648 fail", "-12345 pass"},
                    kAllPass),
       true, 3, 4},
      {"axis type rejected by the configuration", with([](Script& s) { s.testableType = false; }),
       3, true, "Invalid axis number(3) or type\r\n", false, 0, 0},
      {"axis 0", Script{}, 0, true, "Invalid axis number(0) or type\r\n", false, 0, 0},
      {"axis 9", Script{}, 9, true, "Invalid axis number(9) or type\r\n", false, 0, 0},
  };
  for (const Row& row : rows) {
    // A new library per row resets the wait count, the direction and the call log, and the static
    // pointer refers to it only for this iteration.
    ScriptedLibrary library(row.script);
    TextReport report;
    const AxisTestResult result =
        runAxisTest(library.entries(), report.record(), kHandle, row.axis, row.includeAux);
    EXPECT_EQ(report.text, row.report) << row.name;
    // Exactly one clear is expected in every row, including a rejected axis, which still gets its
    // "Invalid axis" line.
    EXPECT_EQ(report.clears, 1) << row.name;
    EXPECT_EQ(result.tested, row.tested) << row.name;
    EXPECT_EQ(result.failures, row.failures) << row.name;
    // passed() must mean a tested axis with no failures; an untested axis with zero failures does
    // not pass.
    EXPECT_EQ(result.passed(), row.tested && row.failures == 0) << row.name;
    EXPECT_EQ(library.waits(), row.waits) << row.name;
  }
}

TEST(AxisTest, DrivesTheAxisThroughTheLibraryInOrder) {
  // With Limit - first showing at wait 3, the run polls it twice, and that shows in the expected
  // trace.
  ScriptedLibrary library(with([](Script& s) { s.limitMinusFromWait = 3; }));
  TextReport report;
  runAxisTest(library.entries(), report.record(), kHandle, 2, true);

  std::vector<std::string> expected = {
      "getAxisConfiguration 7 2 size 104",
      "enableAxis 7 2 1",
      "setPosition 7 2 0",
      "setAuxEncoderPosition 7 2 0",
      "moveRelative 7 2 12345",
      "isAtTarget 7 2 5",
      "getPosition 7 2",
      "getAuxEncoderPosition 7 2",
      "setPosition 7 2 0",
      "setAuxEncoderPosition 7 2 0",
      "moveRelative 7 2 -12345",
      "isAtTarget 7 2 5",
      "getPosition 7 2",
      "getAuxEncoderPosition 7 2",
  };
  // Each poll waits one second before it reads the status; Limit - shows on
  // the third wait, which is its second poll.
  const std::pair<int, int> polls[] = {{26, 1}, {27, 2}, {24, 1}, {23, 1}};
  for (const auto& input : polls)
    for (int poll = 0; poll < input.second; ++poll) {
      expected.push_back("wait 7 1");
      expected.push_back("getStatus 7 2");
      // decodeStatus receives the bit number of each input as its flag, one call per poll.
      expected.push_back("decodeStatus 7 " + std::to_string(input.first));
    }
  // The axis is disabled again only after all four inputs have been polled.
  expected.push_back("enableAxis 7 2 0");
  EXPECT_EQ(library.calls(), expected);
}

TEST(AxisTest, RejectedAxisIsNeitherMovedNorEnabled) {
  ScriptedLibrary library(with([](Script& s) { s.testableType = false; }));
  TextReport report;
  runAxisTest(library.entries(), report.record(), kHandle, 5, true);
  // A rejected type ends the run right after the configuration read, so the axis is never enabled,
  // moved or waited on.
  EXPECT_EQ(library.calls(), std::vector<std::string>{"getAxisConfiguration 7 5 size 104"});
}

TEST(AxisTest, AppendedTextIsCutAt255Characters) {
  TextReport report;
  // The older text is removed first so that only the appended text is compared.
  report.text.clear();
  // The formatted text is 300 x's, then "|42". Cutting it at 255 characters leaves only x's, so
  // the number never shows.
  appendTestText(report.record(), "%s|%d", std::string(300, 'x').c_str(), 42);
  EXPECT_EQ(report.text, std::string(255, 'x'));
}

}  // namespace
