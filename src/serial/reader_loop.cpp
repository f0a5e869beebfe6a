// The reader thread's loop over an injected port.
#include "serial/reader_loop.h"

namespace {

// Waits for a pending wait to end, ending it on a stop; false when it would
// not end at all.
bool pendingWaitEnded(const ReaderPort& port, ReaderTally& tally) {
  if (port.awaitWaitOrStop() == PendingEnd::WaitEnded) return true;
  if (port.waitEndsWithin(kWaitGraceMs)) return true;
  ++tally.waitsEndedByReader;
  port.endOwnWait();
  return port.waitEndsWithin(kOwnWaitEndMs);
}

}  // namespace

ReaderEnd runReaderLoop(const ReaderPort& port, ReaderTally& tally) {
  while (port.connected()) {
    uint32_t events = 0;
    const WaitStart start = port.beginWait(events);
    bool completed = start == WaitStart::Completed;
    if (start == WaitStart::Pending) {
      ++tally.waitsPended;
      if (!pendingWaitEnded(port, tally)) {
        ++tally.waitsAbandoned;
        return ReaderEnd::WaitAbandoned;
      }
      completed = port.finishWait(events);
    }
    if (!completed) {
      // What is queued is read at once; only a failure with nothing to read
      // pauses, so a dead port costs no CPU and a live one loses no time.
      ++tally.failedWaits;
      if (port.drain() == 0) port.pauseAfterFailure();
      continue;
    }
    if ((events & kEventReceivedCharacter) == 0) continue;
    if (start == WaitStart::Pending) ++tally.charactersByWait;
    port.drain();
  }
  return ReaderEnd::Disconnected;
}
