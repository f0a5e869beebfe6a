// Axis kinematics and faults for the motion endpoint.
#include "motion_model.h"

#include <cmath>

namespace vctl {

// The order must match kOptoNames and the opto fault indices: limit+, limit-, drive fault, home.
const std::array<int, kOptoInputs> kOptoBits = {kStatusLimitPlusBit, kStatusLimitMinusBit,
                                                kStatusDriveFaultBit, kStatusCoarseHomeBit};
const std::array<const char*, kOptoInputs> kOptoNames = {"limit+", "limit-", "fault", "home"};

// Linear interpolation between moveFrom and moveTo. For example, a move from 0 to 100 lasting 1000
// ms that started at 5000 reads 25 at 5250. A zero duration reads the target at once.
double axisPosition(const Axis& axis, int64_t nowMs) {
  if (axis.moveDurationMs <= 0 || nowMs >= axis.moveStartMs + axis.moveDurationMs)
    return axis.moveTo;
  if (nowMs <= axis.moveStartMs) return axis.moveFrom;
  double f =
      static_cast<double>(nowMs - axis.moveStartMs) / static_cast<double>(axis.moveDurationMs);
  return axis.moveFrom + (axis.moveTo - axis.moveFrom) * f;
}

bool axisMoving(const Axis& axis, int64_t nowMs) {
  // A stalled axis reports motion indefinitely, so attarget waits until its timeout.
  if (axis.stalled) return true;  // trying to move, never arriving
  return axis.moveDurationMs > 0 && nowMs < axis.moveStartMs + axis.moveDurationMs;
}

// The default case covers any other encoder fault kind; the encoder then tracks the position plus
// its own offset.
double axisAux(const Axis& axis, const AxisFaults& faults, int64_t nowMs) {
  switch (faults.encoder) {
    case EncoderFault::Off:
      return 0.0;
    case EncoderFault::Stuck:
      return axis.auxStuckValue;
    case EncoderFault::Offset:
      return axisPosition(axis, nowMs) + axis.auxOffset + faults.encoderOffset;
    default:
      return axisPosition(axis, nowMs) + axis.auxOffset;
  }
}

// A disabled axis reports only the moving bit, with no opto inputs. When enabled, a healthy input
// sets its bit. An "After" input sets its bit once afterSeconds have passed since enabling; for
// example, enabled at 1000 ms with 2.5 s, it is set from 3500 ms. Other fault kinds leave the bit
// clear.
uint32_t axisStatus(const Axis& axis, const AxisFaults& faults, int64_t nowMs) {
  uint32_t word = 0;
  if (axis.enabled) word |= 1u << kStatusEnabledBit;
  if (axisMoving(axis, nowMs)) word |= 1u << kStatusMovingBit;
  if (!axis.enabled) return word;
  for (int i = 0; i < kOptoInputs; ++i) {
    const OptoFault& f = faults.opto[i];
    bool active = f.kind == OptoFaultKind::Healthy ||
                  (f.kind == OptoFaultKind::After &&
                   static_cast<double>(nowMs - axis.enabledAtMs) >= f.afterSeconds * 1000.0);
    if (active) word |= 1u << kOptoBits[i];
  }
  return word;
}

void startMove(Axis& axis, const AxisFaults& faults, double distance, double unitsPerSecond,
               int64_t nowMs) {
  double from = axisPosition(axis, nowMs);
  double travel = distance;
  // Stalled only when a non-zero move was asked for, so a zero-distance move under the motion
  // fault does not hang attarget.
  axis.stalled = faults.motionStuck && distance != 0;
  if (faults.motionStuck) travel = 0;
  // Shortens the travel toward zero whatever its sign. With a shortfall of 3, a move of 10 travels
  // 7, -10 travels -7 and 2 travels 0.
  if (faults.positionShort != 0 && travel != 0) {
    double shortBy = std::fabs(faults.positionShort);
    travel = std::fabs(travel) <= shortBy ? 0 : travel - std::copysign(shortBy, travel);
  }
  axis.moveFrom = from;
  axis.moveTo = from + travel;
  axis.moveStartMs = nowMs;
  // The duration follows the shortened travel. For example, 7 units at 2 units/s take 3500 ms; a
  // non-positive speed finishes instantly.
  double seconds = unitsPerSecond > 0 ? std::fabs(travel) / unitsPerSecond : 0;
  axis.moveDurationMs = static_cast<int64_t>(std::llround(seconds * 1000.0));
}

// Moves the logical position without moving the encoder. With a position of 5 and an offset of 1
// (aux 6), setting 10 makes the offset -4, so aux still reads 6.
void setPosition(Axis& axis, double value, int64_t nowMs) {
  double aux = axisPosition(axis, nowMs) + axis.auxOffset;
  axis.moveFrom = axis.moveTo = value;
  axis.moveDurationMs = 0;
  axis.moveStartMs = nowMs;
  axis.stalled = false;
  axis.auxOffset = aux - value;  // the encoder keeps its own count
}

// Also records the value the "Stuck" encoder fault reports.
void setAux(Axis& axis, double value, int64_t nowMs) {
  axis.auxOffset = value - axisPosition(axis, nowMs);
  axis.auxStuckValue = value;
}

// The enable time is taken only on a disabled-to-enabled change, so re-enabling does not restart
// "After" opto timers. Disabling freezes the axis where it is mid-move.
void enableAxis(Axis& axis, bool on, int64_t nowMs) {
  if (on && !axis.enabled) axis.enabledAtMs = nowMs;
  axis.enabled = on;
  if (!on) {
    double here = axisPosition(axis, nowMs);
    axis.moveFrom = axis.moveTo = here;
    axis.moveDurationMs = 0;
    axis.stalled = false;
  }
}

// Axis numbers outside 1 to kMotionAxes get only word 0 (the record length) and zeros.
std::array<uint32_t, 26> axisConfiguration(int axisNumber, const Faults& faults) {
  std::array<uint32_t, 26> w{};
  w[0] = 104;
  if (axisNumber < 1 || axisNumber > kMotionAxes) return w;
  w[1] = static_cast<uint32_t>(axisNumber);
  w[3] = faults.axis[axisNumber].notStepper ? 1u : 2u;  // bit 1: stepper, bit 0: servo
  return w;
}

}  // namespace vctl
