// The station's BRK-320 verdict on one axis, driven by library answers taken
// from the input: the axis and the encoder check box, the configuration
// record's type word (or a record left unfilled), each position and encoder
// read (any double: NaN, infinities, huge values, the window's edges, or
// none written), each status word and each status decode (any 32-bit
// value, or the flag's bit of the word). Checks, against a verdict and a
// report worked out here from the same answers: a pass only when the axis
// was tested, every judged value lies strictly inside its window and each of
// the four limit flags was seen; the failures counted are the checks that
// failed; the report is the one expected, line for line, and no appended
// piece fills the 256-character buffer it is formatted in.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "support/fuzz_check.h"
#include "production/brk320_axis_run.h"

namespace {

constexpr double kDistance = 12345.0;
constexpr int32_t kHandle = 3;
const int32_t kFlags[4] = {26, 27, 24, 23};  // limit +, limit -, drive fault, coarse home

double anyDouble(FuzzedDataProvider& in) {
  const double special[] = {std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::max(),
                            -std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::denorm_min(),
                            2147483647.0,
                            2147483648.0,
                            -2147483648.0,
                            -2147483649.0,
                            12340.0,
                            12350.0,
                            std::nextafter(12340.0, 20000.0),
                            std::nextafter(12350.0, 0.0),
                            -12340.0,
                            -12350.0,
                            std::nextafter(-12340.0, -20000.0),
                            std::nextafter(-12350.0, 0.0),
                            12345.0,
                            -12345.0,
                            0.0,
                            -0.0};
  const uint8_t pick = in.ConsumeIntegral<uint8_t>();
  if (pick < sizeof special / sizeof special[0]) return special[pick];
  if (pick < 128) return in.ConsumeFloatingPointInRange<double>(-20000.0, 20000.0);
  double raw;
  const uint64_t bits = in.ConsumeIntegral<uint64_t>();
  std::memcpy(&raw, &bits, sizeof raw);
  return raw;
}

// The answers, drawn from the input as the test asks, and what was asked.
struct Answers {
  FuzzedDataProvider in;
  std::vector<double> moves;    // distances of the moves, in order
  std::vector<bool> delivered;  // per value read: written by the library
  std::vector<double> values;   // per value read: what was written
  std::vector<int> valueMove;   // per value read: the move before it (0-based)
  bool flagSeen[4] = {false, false, false, false};
  int enables = 0, disables = 0, configurationReads = 0;
  uint32_t typeWord = 0;
  bool recordFilled = false;

  Answers(const uint8_t* data, size_t size) : in(data, size) {}

  void readValue(double* out) {
    const bool write = in.ConsumeIntegral<uint8_t>() != 0xff;
    const double value = anyDouble(in);
    if (write) *out = value;
    delivered.push_back(write);
    values.push_back(value);
    valueMove.push_back(static_cast<int>(moves.size()) - 1);
  }
  int32_t decode(uint32_t status, int32_t flag) {
    const int32_t answer = in.ConsumeBool() ? in.ConsumeIntegral<int32_t>()
                                            : static_cast<int32_t>((status >> (flag & 31)) & 1u);
    for (int i = 0; i < 4; ++i)
      if (kFlags[i] == flag && answer != 0) flagSeen[i] = true;
    return answer;
  }
};

// The scripted library as the axis test takes it: entries of plain functions
// that answer from the run's answers (one run at a time).
Answers* current = nullptr;

int32_t getAxisConfiguration(int32_t, uint32_t, void* configuration) {
  uint32_t* record = static_cast<uint32_t*>(configuration);
  ++current->configurationReads;
  current->recordFilled = current->in.ConsumeBool();
  if (current->recordFilled) record[3] = current->in.ConsumeIntegral<uint32_t>();
  current->typeWord = record[3];
  return 0;
}
int32_t enableAxis(int32_t, uint32_t, int32_t enable) {
  ++(enable ? current->enables : current->disables);
  return 0;
}
int32_t ignoreDouble(int32_t, uint32_t, double) { return 0; }
int32_t moveRelative(int32_t, uint32_t, double distance) {
  current->moves.push_back(distance);
  return 0;
}
int32_t readValue(int32_t, uint32_t, double* position) {
  current->readValue(position);
  return 0;
}
int32_t wait(int32_t, double) { return 0; }
uint32_t getStatus(int32_t, uint32_t) { return current->in.ConsumeIntegral<uint32_t>(); }
int32_t decodeStatus(int32_t, uint32_t status, int32_t flag) {
  return current->decode(status, flag);
}

AxisTestEntries scriptedEntries() {
  AxisTestEntries entries;
  entries.KVGetAxisConfiguration = getAxisConfiguration;
  entries.KVEnableAxis = enableAxis;
  entries.KVSetPosition = ignoreDouble;
  entries.KVSetAuxEncPos = ignoreDouble;
  entries.KVMoveRelative = moveRelative;
  entries.KVIsAtTarget = ignoreDouble;
  entries.KVGetPositionEx = readValue;
  entries.KVGetAuxEncPosEx = readValue;
  entries.KVWait = wait;
  entries.KVGetStatus = getStatus;
  entries.KVDecodeStatus = decodeStatus;
  return entries;
}

// Each piece as appended, after the one clear.
struct PieceReport {
  int clears = 0;
  std::vector<std::string> pieces;
  AxisTestReport report() {
    AxisTestReport report;
    report.clear = [this] {
      FUZZ_CHECK(pieces.empty(), "the report is cleared before anything is appended");
      ++clears;
    };
    report.append = [this](const char* text) { pieces.emplace_back(text); };
    return report;
  }
};

// The printed value: truncated toward zero, held at the 32-bit limits.
long long printed(double value) {
  if (std::isnan(value) || value <= -2147483648.0) return INT32_MIN;
  if (value >= 2147483647.0) return INT32_MAX;
  return static_cast<long long>(std::trunc(value));
}

std::string valueLine(const char* label, double value, const char* word) {
  char number[32];
  std::snprintf(number, sizeof number, "%6lld", printed(value));
  return std::string(label) + number + " " + word + "\r\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int axis = static_cast<int8_t>(data[0]) % 10;  // -9..9, mostly 1..8 by the seeds
  const bool includeAux = (data[1] & 1) != 0;
  Answers answers(data + 2, size - 2);
  current = &answers;
  PieceReport report;
  const AxisTestResult result =
      runAxisTest(scriptedEntries(), report.report(), kHandle, axis, includeAux);
  current = nullptr;

  FUZZ_CHECK(report.clears == 1, "the report is cleared once");
  std::string text;
  for (const std::string& piece : report.pieces) {
    FUZZ_CHECK(piece.size() < 255, "a report piece fits its buffer without being cut");
    text += piece;
  }
  FUZZ_CHECK(answers.configurationReads == 1, "the configuration is read once");

  const bool testable = axis >= 1 && axis <= 8 && (answers.typeWord & 0x2u) != 0;
  FUZZ_CHECK(result.tested == testable, "tested exactly when the axis number and type allow");
  if (!testable) {
    FUZZ_CHECK(!result.passed(), "an axis not tested never passes");
    FUZZ_CHECK(answers.moves.empty() && answers.enables == 0 && answers.disables == 0,
               "an axis not tested is neither enabled nor moved");
    FUZZ_CHECK(text == "Invalid axis number(" + std::to_string(axis) + ") or type\r\n",
               "an axis not tested is reported invalid");
    return 0;
  }

  FUZZ_CHECK(
      answers.moves.size() == 2 && answers.moves[0] == kDistance && answers.moves[1] == -kDistance,
      "the axis moves forward, then back by the test distance");
  FUZZ_CHECK(answers.values.size() == 4, "position and encoder are read after each move");
  FUZZ_CHECK(answers.enables == 1 && answers.disables == 1, "the axis is enabled, then disabled");

  int failures = 0;
  std::string expected = "Testing axis #" + std::to_string(axis) + "\r\n  Position Tests\r\n";
  for (int i = 0; i < 4; ++i) {
    FUZZ_CHECK(answers.valueMove[i] == i / 2, "each move's values are read after it");
    const bool encoder = i % 2 == 1;
    const double distance = answers.moves[i / 2];
    // What the test judges: the value the library wrote, else the 0 it starts from.
    const double value = answers.delivered[i] ? answers.values[i] : 0.0;
    const double low = distance > 0 ? 12340.0 : -12350.0;
    const double high = distance > 0 ? 12350.0 : -12340.0;
    const bool good = answers.delivered[i] && value > low && value < high;
    const char* word = encoder && !includeAux ? "skipped" : good ? "pass" : "fail";
    if (!(encoder && !includeAux) && !good) ++failures;
    expected += valueLine(encoder ? "    encoder:  " : "    position: ", value, word);
  }
  expected += "  Opto Input Tests\r\n";
  const char* const labels[4] = {"    Limit +:         ", "    Limit -:         ",
                                 "    Drive Fault:     ", "    Coarse Home:     "};
  for (int i = 0; i < 4; ++i) {
    expected += std::string(labels[i]) + (answers.flagSeen[i] ? "pass" : "fail") + "\r\n";
    if (!answers.flagSeen[i]) ++failures;
  }
  FUZZ_CHECK(result.failures == failures, "the failures counted are the checks that failed");
  FUZZ_CHECK(result.passed() == (failures == 0),
             "a pass only when every judged value lies inside its window and all four limit "
             "flags were seen");
  FUZZ_CHECK(text == expected, "the report is the one the answers give");
  return 0;
}
