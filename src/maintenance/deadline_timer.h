// The deadline of a transfer tool run: a start tick of the 32-bit
// millisecond counter, a duration, and the answer the expiry query gives
// when the duration is 0. Platform-free; the caller supplies the ticks.
#pragma once

#include <cstdint>

struct DeadlineTimer {
  uint32_t start = 0;               // tick count at the start, milliseconds
  uint32_t duration = 0;            // milliseconds
  uint32_t zeroDurationAnswer = 0;  // non-zero: a zero duration counts as expired
};

// Milliseconds since the start. After a wrap of the counter (now < start)
// this is (0xFFFFFFFF - start) + now: one millisecond less than the modular
// difference, as the station has always counted it.
uint32_t elapsedAt(const DeadlineTimer& timer, uint32_t now);

// 0 once the elapsed time has reached the duration, else what is left.
uint32_t remainingAt(const DeadlineTimer& timer, uint32_t now);

// With a zero duration the stored answer; otherwise whether nothing remains.
bool expiredAt(const DeadlineTimer& timer, uint32_t now);
