// The BRK-320 test of one axis: moves, position and encoder windows, opto
// inputs, and the report lines (see brk320_axis_run.h).
#include "production/brk320_axis_run.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

constexpr double kMoveDistance = 12345.0;
constexpr double kArrivalTimeoutSeconds = 5.0;
// Both windows are open at their ends: 12340 and 12350 themselves fail.
constexpr double kWindowLow = 12340.0;
constexpr double kWindowHigh = 12350.0;
constexpr int kOptoPolls = 10;
constexpr double kOptoPollSeconds = 1.0;
constexpr int kFirstAxis = 1;
constexpr int kLastAxis = 8;

struct OptoInput {
  const char* label;  // 21 characters, the result word follows
  int32_t flag;       // KVDecodeStatus flag code
};

const OptoInput kOptoInputs[] = {
    {"    Limit +:         ", kStatusLimitPlus},
    {"    Limit -:         ", kStatusLimitMinus},
    {"    Drive Fault:     ", kStatusDriveFault},
    {"    Coarse Home:     ", kStatusCoarseHome},
};

// The value as printed: truncated toward zero to 32 bits. Values a 32-bit
// integer cannot hold are held at its limits instead of overflowing.
int32_t truncatedValue(double value) {
  if (std::isnan(value)) return INT32_MIN;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Appends "pass" or "fail" for a value against the window of the move's
// direction; true when it passed.
bool judge(const AxisTestReport& report, double value, double direction) {
  const double low = direction > 0 ? kWindowLow : -kWindowHigh;
  const double high = direction > 0 ? kWindowHigh : -kWindowLow;
  const bool inside = value > low && value < high;
  appendTestText(report, inside ? "pass\r\n" : "fail\r\n");
  return inside;
}

// One move from zero by `distance`; returns the failed checks (0..2).
int testMove(const AxisTestEntries& entries, const AxisTestReport& report, int32_t handle,
             uint32_t axis, double distance, bool includeAux) {
  int failures = 0;
  entries.KVSetPosition(handle, axis, 0.0);
  entries.KVSetAuxEncPos(handle, axis, 0.0);
  entries.KVMoveRelative(handle, axis, distance);
  entries.KVIsAtTarget(handle, axis, kArrivalTimeoutSeconds);

  double position = 0.0;
  entries.KVGetPositionEx(handle, axis, &position);
  appendTestText(report, "    position: %6.1d ", truncatedValue(position));
  if (!judge(report, position, distance)) ++failures;

  // The encoder is read and printed either way; only judged with includeAux.
  double encoder = 0.0;
  entries.KVGetAuxEncPosEx(handle, axis, &encoder);
  appendTestText(report, "    encoder:  %6.1d ", truncatedValue(encoder));
  if (includeAux) {
    if (!judge(report, encoder, distance)) ++failures;
  } else {
    appendTestText(report, "skipped\r\n");
  }
  return failures;
}

// Waits for the input before each status read, at most kOptoPolls times.
bool optoInputSeen(const AxisTestEntries& entries, int32_t handle, uint32_t axis, int32_t flag) {
  for (int poll = 0; poll < kOptoPolls; ++poll) {
    entries.KVWait(handle, kOptoPollSeconds);
    const uint32_t status = entries.KVGetStatus(handle, axis);
    if (entries.KVDecodeStatus(handle, status, flag) != 0) return true;
  }
  return false;
}

}  // namespace

void appendTestText(const AxisTestReport& report, const char* format, ...) {
  char text[256];
  va_list values;
  va_start(values, format);
  vsnprintf(text, sizeof text, format, values);
  va_end(values);
  report.append(text);
}

AxisTestResult runAxisTest(const AxisTestEntries& entries, const AxisTestReport& report,
                           int32_t handle, int axis, bool includeAux) {
  report.clear();
  const uint32_t axisNumber = static_cast<uint32_t>(axis);

  // A record the library leaves unfilled reads as a rejected axis.
  uint32_t record[kAxisConfigurationWords] = {kAxisConfigurationSize};
  entries.KVGetAxisConfiguration(handle, axisNumber, record);
  if ((record[3] & kAxisTestableTypeBit) == 0 || axis < kFirstAxis || axis > kLastAxis) {
    appendTestText(report, "Invalid axis number(%d) or type\r\n", axis);
    return AxisTestResult{};
  }

  AxisTestResult result;
  result.tested = true;
  appendTestText(report, "Testing axis #%d\r\n", axis);
  entries.KVEnableAxis(handle, axisNumber, 1);

  appendTestText(report, "  Position Tests\r\n");
  result.failures += testMove(entries, report, handle, axisNumber, kMoveDistance, includeAux);
  result.failures += testMove(entries, report, handle, axisNumber, -kMoveDistance, includeAux);

  appendTestText(report, "  Opto Input Tests\r\n");
  for (const OptoInput& input : kOptoInputs) {
    appendTestText(report, "%s", input.label);
    if (optoInputSeen(entries, handle, axisNumber, input.flag)) {
      appendTestText(report, "pass\r\n");
    } else {
      ++result.failures;
      appendTestText(report, "fail\r\n");
    }
  }

  entries.KVEnableAxis(handle, axisNumber, 0);
  return result;
}
