// The transfer deadline's arithmetic on the 32-bit millisecond counter.
#include "maintenance/deadline_timer.h"

uint32_t elapsedAt(const DeadlineTimer& timer, uint32_t now) {
  if (now >= timer.start) return now - timer.start;
  // Example: with start 0xFFFFFFF0 and now 5, this gives 15 + 5 = 20 rather than 21.
  return (0xFFFFFFFFu - timer.start) + now;
}

uint32_t remainingAt(const DeadlineTimer& timer, uint32_t now) {
  const uint32_t elapsed = elapsedAt(timer, now);
  return elapsed >= timer.duration ? 0 : timer.duration - elapsed;
}

bool expiredAt(const DeadlineTimer& timer, uint32_t now) {
  // Checked first, so a zero duration never looks at the counter.
  if (timer.duration == 0) return timer.zeroDurationAnswer != 0;
  return remainingAt(timer, now) == 0;
}
