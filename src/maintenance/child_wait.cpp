// The transfer tool's wait and judgement.
#include "maintenance/child_wait.h"

#include "maintenance/deadline_timer.h"

ChildVerdict waitForChild(const ChildProbe& probe) {
  DeadlineTimer deadline;
  deadline.start = probe.tick();
  deadline.duration = kToolDeadlineMs;
  // The duration here is never 0, so expiry always comes from the remaining time and this answer
  // goes unused.
  deadline.zeroDurationAnswer = 0;

  uint32_t status = 0;
  bool readable = probe.readExitStatus(status);
  while (readable && status == kStillActive) {
    // Leaving here may keep status at kStillActive.
    if (remainingAt(deadline, probe.tick()) == 0) break;
    probe.yield();
    readable = probe.readExitStatus(status);
  }

  // The deadline is judged first, so a tool that ended just as time ran out still counts as
  // TimedOut.
  if (expiredAt(deadline, probe.tick())) return {ChildOutcome::TimedOut, status};
  if (!readable) return {ChildOutcome::StatusUnreadable, status};
  if (status == 0) return {ChildOutcome::Succeeded, status};
  return {ChildOutcome::Failed, status};
}
