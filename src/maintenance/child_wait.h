// Waiting for a transfer tool to end and judging how it ended: the exit
// status is polled in a tight loop until it is no longer "still active" or
// the 60,010 ms deadline leaves no time; the deadline is judged after the
// wait, before the exit status. Platform-free: the caller supplies the
// exit-status read, the millisecond counter and the yield.
#pragma once

#include <cstdint>
#include <functional>

constexpr uint32_t kStillActive = 259;
constexpr uint32_t kToolDeadlineMs = 60010;

struct ChildProbe {
  std::function<bool(uint32_t& exitStatus)> readExitStatus;  // false when it cannot be read
  std::function<uint32_t()> tick;                            // millisecond counter
  std::function<void()> yield;                               // gives up the time slice
};

enum class ChildOutcome {
  Succeeded,  // exit status 0
  Failed,     // another exit status
  TimedOut,   // the deadline had passed when the wait ended
  StatusUnreadable
};

struct ChildVerdict {
  ChildOutcome outcome;
  uint32_t exitStatus;  // the last status read (meaningful for Failed)
};

// Starts the deadline, waits and judges.
ChildVerdict waitForChild(const ChildProbe& probe);
