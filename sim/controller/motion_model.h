// The eight axes as the stepper test box sees them: a position that follows
// a relative move over time, an auxiliary encoder that follows the
// position, four opto inputs, and the faults that spoil each of them.
// Pure functions of the state and the time in ms.
#pragma once

#include <array>
#include <cstdint>

#include "controller.h"

namespace vctl {

// Status word bits: opto inputs as the station decodes them (bit number =
// the flag code it passes), plus enable and in-motion.
constexpr int kStatusEnabledBit = 0;
constexpr int kStatusMovingBit = 1;
constexpr int kStatusCoarseHomeBit = 23;
constexpr int kStatusDriveFaultBit = 24;
constexpr int kStatusLimitPlusBit = 26;
constexpr int kStatusLimitMinusBit = 27;

// Opto input index (limit +, limit -, drive fault, coarse home) -> status bit.
extern const std::array<int, kOptoInputs> kOptoBits;
// Their names as fault descriptions use them: limit+, limit-, fault, home.
extern const std::array<const char*, kOptoInputs> kOptoNames;

double axisPosition(const Axis& axis, int64_t nowMs);
bool axisMoving(const Axis& axis, int64_t nowMs);
double axisAux(const Axis& axis, const AxisFaults& faults, int64_t nowMs);
uint32_t axisStatus(const Axis& axis, const AxisFaults& faults, int64_t nowMs);

// Starts a relative move (the position fault shortens it, the motion fault
// keeps the axis still).
void startMove(Axis& axis, const AxisFaults& faults, double distance, double unitsPerSecond,
               int64_t nowMs);

void setPosition(Axis& axis, double value, int64_t nowMs);
void setAux(Axis& axis, double value, int64_t nowMs);
void enableAxis(Axis& axis, bool on, int64_t nowMs);

// The 26 words of the axis configuration record (word 0 = 104 bytes).
std::array<uint32_t, 26> axisConfiguration(int axisNumber, const Faults& faults);

}  // namespace vctl
