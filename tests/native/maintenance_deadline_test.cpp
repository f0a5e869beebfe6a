// The transfer deadline on the 32-bit millisecond counter, and the wait for
// a transfer tool judged against it, on a scripted clock and child.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "maintenance/child_wait.h"
#include "maintenance/deadline_timer.h"

namespace {

struct TimerRow {
  const char* name;
  DeadlineTimer timer;
  uint32_t now;
  uint32_t elapsed;
  uint32_t remaining;
  bool expired;
};

TEST(DeadlineTimer, CountsFromItsStartAcrossTheCounterWrap) {
  const TimerRow rows[] = {
      {"at the start", {1000, 60010, 0}, 1000, 0, 60010, false},
      {"one ms before the end", {1000, 60010, 0}, 61009, 60009, 1, false},
      {"at the end", {1000, 60010, 0}, 61010, 60010, 0, true},
      {"long after the end", {1000, 60010, 0}, 900000, 899000, 0, true},
      // After a wrap: (0xFFFFFFFF - start) + now, one less than now - start mod 2^32.
      {"wrapped, 0x10 after 0xFFFFFFF0", {0xFFFFFFF0u, 60010, 0}, 0x10, 31, 59979, false},
      {"wrapped, 0 after 0xFFFFFFFF", {0xFFFFFFFFu, 60010, 0}, 0, 0, 60010, false},
      {"wrapped, last ms before the end", {0xFFFFFF00u, 60010, 0}, 59754, 60009, 1, false},
      {"wrapped, at the end", {0xFFFFFF00u, 60010, 0}, 59755, 60010, 0, true},
      {"zero duration, stored answer no", {5, 0, 0}, 5, 0, 0, false},
      {"zero duration, stored answer yes", {5, 0, 1}, 5, 0, 0, true},
  };
  for (const TimerRow& row : rows) {
    EXPECT_EQ(elapsedAt(row.timer, row.now), row.elapsed) << row.name;
    EXPECT_EQ(remainingAt(row.timer, row.now), row.remaining) << row.name;
    EXPECT_EQ(expiredAt(row.timer, row.now), row.expired) << row.name;
  }
}

// A child on a clock that moves `step` ms at every reading: its exit status
// reads 259 until `endsAt`, then `exitStatus`; from `unreadableFrom` on the
// read fails.
struct ScriptedChild {
  uint32_t start = 0;
  uint32_t now = 0;
  uint32_t step = 10;
  uint32_t endsAt = 0;
  uint32_t exitStatus = 0;
  std::optional<uint32_t> unreadableFrom;
  int reads = 0;
  int yields = 0;

  ChildProbe probe() {
    ChildProbe p;
    p.tick = [this] {
      const uint32_t tick = now;
      now += step;
      return tick;
    };
    p.readExitStatus = [this](uint32_t& status) {
      ++reads;
      const uint32_t at = now - step;  // the time of the last reading
      if (unreadableFrom && at - start >= *unreadableFrom) return false;
      status = at - start >= endsAt ? exitStatus : kStillActive;
      return true;
    };
    p.yield = [this] { ++yields; };
    return p;
  }
};

ScriptedChild childStartingAt(uint32_t start) {
  ScriptedChild child;
  child.now = child.start = start;
  return child;
}

struct WaitRow {
  const char* name;
  uint32_t start;
  uint32_t endsAt;
  uint32_t exitStatus;
  std::optional<uint32_t> unreadableFrom;
  ChildOutcome outcome;
};

TEST(ChildWait, JudgesTheDeadlineFirstThenTheExitStatus) {
  const WaitRow rows[] = {
      {"ends at once with 0", 0, 0, 0, std::nullopt, ChildOutcome::Succeeded},
      {"ends later with 0", 0, 500, 0, std::nullopt, ChildOutcome::Succeeded},
      {"ends with 3", 0, 500, 3, std::nullopt, ChildOutcome::Failed},
      {"ends with 259: cannot be told from running", 0, 500, 259, std::nullopt,
       ChildOutcome::TimedOut},
      {"never ends", 0, 0xFFFFFFFFu, 0, std::nullopt, ChildOutcome::TimedOut},
      {"ends with 0 on the last poll before the deadline", 0, 59990, 0, std::nullopt,
       ChildOutcome::Succeeded},
      // The wait ends because the tool ended, but the deadline has passed by
      // the time it is judged.
      {"ends with 0 just as the deadline passes", 0, 60000, 0, std::nullopt,
       ChildOutcome::TimedOut},
      {"never ends, counter wraps meanwhile", 0xFFFF0000u, 0xFFFFFFFFu, 0, std::nullopt,
       ChildOutcome::TimedOut},
      {"status unreadable at once", 0, 0xFFFFFFFFu, 0, 0, ChildOutcome::StatusUnreadable},
      {"status unreadable later", 0, 0xFFFFFFFFu, 0, 300, ChildOutcome::StatusUnreadable},
  };
  for (const WaitRow& row : rows) {
    ScriptedChild child = childStartingAt(row.start);
    child.endsAt = row.endsAt;
    child.exitStatus = row.exitStatus;
    child.unreadableFrom = row.unreadableFrom;
    const ChildVerdict verdict = waitForChild(child.probe());
    EXPECT_EQ(verdict.outcome, row.outcome) << row.name;
    if (row.outcome == ChildOutcome::Failed) {
      EXPECT_EQ(verdict.exitStatus, row.exitStatus) << row.name;
    }
  }
}

TEST(ChildWait, PollsWithAYieldBetweenReadsUntilTheDeadline) {
  ScriptedChild child = childStartingAt(0);
  child.endsAt = 0xFFFFFFFFu;
  EXPECT_EQ(waitForChild(child.probe()).outcome, ChildOutcome::TimedOut);
  // Readings at 0 (start), 0 (first read), then per poll a remaining-time
  // check, a yield and a read; the last check at 60010 leaves the loop.
  EXPECT_EQ(child.yields, 60010 / 10 - 1);
  EXPECT_EQ(child.reads, child.yields + 1);
  EXPECT_GE(child.now - child.step - child.start, kToolDeadlineMs);
}

TEST(ChildWait, AnUnreadableFirstStatusEndsTheWaitAtOnce) {
  ScriptedChild child = childStartingAt(0);
  child.unreadableFrom = 0;
  EXPECT_EQ(waitForChild(child.probe()).outcome, ChildOutcome::StatusUnreadable);
  EXPECT_EQ(child.reads, 1);
  EXPECT_EQ(child.yields, 0);
}

}  // namespace
