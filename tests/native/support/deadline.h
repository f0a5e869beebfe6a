// Time left to a deadline on the steady clock, for the support's waits.
#pragma once

#include <chrono>

namespace deadline {

using Clock = std::chrono::steady_clock;

inline long long msLeft(Clock::time_point deadline) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
}

}  // namespace deadline
