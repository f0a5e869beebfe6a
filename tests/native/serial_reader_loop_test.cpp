// The reader thread's loop on a scripted port: which path a wait takes, and
// that the loop ends wherever a disconnect meets it, as Windows and as Wine
// end the waits.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "serial/reader_loop.h"

namespace {

// A port whose every call takes its answer from a script and is written to
// the trace. `connected` answers true `turns` times. An empty script answers
// the way an idle, closed port would.
struct ScriptedPort {
  // With turns 1, connected answers true once and then false, because turns-- > 0 tests the value
  // before it is decremented. A value of 0 means the loop never starts a wait.
  int turns = 1;
  std::deque<WaitStart> starts;
  std::deque<PendingEnd> pendingEnds;
  std::deque<bool> endsWithin;
  std::deque<bool> finishes;
  std::deque<uint32_t> drains;
  uint32_t events = kEventReceivedCharacter;
  std::string trace = {};

  template <typename T>
  static T next(std::deque<T>& script, T otherwise) {
    if (script.empty()) return otherwise;
    T value = script.front();
    script.pop_front();
    return value;
  }

  ReaderPort port() {
    ReaderPort p;
    p.connected = [this] { return turns-- > 0; };
    p.beginWait = [this](uint32_t& given) {
      const WaitStart start = next(starts, WaitStart::Failed);
      trace += start == WaitStart::Completed ? "done "
               : start == WaitStart::Pending ? "pend "
                                             : "fail ";
      // A wait that completes at once reports the current events mask; a row can set events to 0
      // to act like a cleared mask with no events.
      if (start == WaitStart::Completed) given = events;
      return start;
    };
    p.awaitWaitOrStop = [this] {
      const PendingEnd end = next(pendingEnds, PendingEnd::StopAsked);
      trace += end == PendingEnd::WaitEnded ? "ended " : "stop ";
      return end;
    };
    p.waitEndsWithin = [this](uint32_t ms) {
      const bool ended = next(endsWithin, false);
      // The timeout is written into the trace, so the rows show the 250 ms grace and the 2000 ms
      // allowed after the reader ends the wait itself.
      trace += (ended ? "within" : "not-within") + std::to_string(ms) + " ";
      return ended;
    };
    p.endOwnWait = [this] { trace += "end-own "; };
    p.finishWait = [this](uint32_t& given) {
      const bool completed = next(finishes, false);
      trace += completed ? "completed " : "cancelled ";
      if (completed) given = events;
      return completed;
    };
    p.drain = [this] {
      const uint32_t count = next(drains, 0u);
      trace += "drain" + std::to_string(count) + " ";
      return count;
    };
    p.pauseAfterFailure = [this] { trace += "pause "; };
    return p;
  }
};

struct LoopRow {
  const char* name;
  ScriptedPort port;
  std::string trace = {};
  ReaderEnd end;
  // Only abandoned has a default, so the rows can leave it out; only the row whose wait never ends
  // sets it to 1.
  uint32_t pended, byWait, failed, endedByReader, abandoned = 0;
};

TEST(ReaderLoop, TakesEachPathAndEndsWhereverTheDisconnectMeetsIt) {
  using W = WaitStart;
  using P = PendingEnd;
  // Each port is written in field order: turns, starts, pendingEnds, endsWithin, finishes, drains
  // and, in one row, events. Take the pulled adapter: turns 3 and three Failed starts give three
  // "fail drain0 pause" rounds and 3 failed waits.
  const LoopRow rows[] = {
      {"a real port: the wait pends until a byte arrives",
       {1, {W::Pending}, {P::WaitEnded}, {}, {true}, {5}},
       "pend ended completed drain5 ",
       ReaderEnd::Disconnected,
       1,
       1,
       0,
       0},
      {"bytes already queued: the wait completes at once",
       {1, {W::Completed}, {}, {}, {}, {80}},
       "done drain80 ",
       ReaderEnd::Disconnected,
       0,
       0,
       0,
       0},
      {"disconnect on Windows: the cleared mask completes the wait with no events",
       {1, {W::Pending}, {P::WaitEnded}, {}, {true}, {}, 0},
       "pend ended completed ",
       ReaderEnd::Disconnected,
       1,
       0,
       0,
       0},
      {"disconnect under Wine: the cleared mask cancels the wait",
       {1, {W::Pending}, {P::WaitEnded}, {}, {false}, {}},
       "pend ended cancelled drain0 pause ",
       ReaderEnd::Disconnected,
       1,
       0,
       1,
       0},
      {"the stop seen first: the wait ends on its own within the grace",
       {1, {W::Pending}, {P::StopAsked}, {true}, {false}, {}},
       "pend stop within250 cancelled drain0 pause ",
       ReaderEnd::Disconnected,
       1,
       0,
       1,
       0},
      {"a wait begun after the mask was cleared (Wine): the reader ends it itself",
       {1, {W::Pending}, {P::StopAsked}, {false, true}, {false}, {}},
       "pend stop not-within250 end-own within2000 cancelled drain0 pause ",
       ReaderEnd::Disconnected,
       1,
       0,
       1,
       1},
      {"a wait begun after the mask was cleared (Windows): it fails at once",
       {1, {W::Failed}, {}, {}, {}, {}},
       "fail drain0 pause ",
       ReaderEnd::Disconnected,
       0,
       0,
       1,
       0},
      {"a wait that will not end at all is left to the port's closing",
       {1, {W::Pending}, {P::StopAsked}, {false, false}, {}, {}},
       "pend stop not-within250 end-own not-within2000 ",
       ReaderEnd::WaitAbandoned,
       1,
       0,
       0,
       1,
       1},
      {"a pulled adapter: each failed wait pauses",
       {3, {W::Failed, W::Failed, W::Failed}, {}, {}, {}, {}},
       "fail drain0 pause fail drain0 pause fail drain0 pause ",
       ReaderEnd::Disconnected,
       0,
       0,
       3,
       0},
      {"a failed wait with bytes queued reads them at once, without pausing",
       {1, {W::Failed}, {}, {}, {}, {12}},
       "fail drain12 ",
       ReaderEnd::Disconnected,
       0,
       0,
       1,
       0},
      {"already disconnected: no wait at all",
       {0, {W::Pending}, {}, {}, {}, {}},
       "",
       ReaderEnd::Disconnected,
       0,
       0,
       0,
       0},
  };
  for (const LoopRow& row : rows) {
    // The row is const, so it is copied; the lambdas from port() capture this copy, which must
    // stay alive for the whole runReaderLoop call.
    ScriptedPort port = row.port;
    ReaderTally tally;
    EXPECT_EQ(runReaderLoop(port.port(), tally), row.end) << row.name;
    EXPECT_EQ(port.trace, row.trace) << row.name;
    EXPECT_EQ(tally.waitsPended, row.pended) << row.name;
    EXPECT_EQ(tally.charactersByWait, row.byWait) << row.name;
    EXPECT_EQ(tally.failedWaits, row.failed) << row.name;
    EXPECT_EQ(tally.waitsEndedByReader, row.endedByReader) << row.name;
    // When a wait is abandoned, the trace ends after the 2000 ms check with no finish or drain,
    // and the loop returns WaitAbandoned rather than Disconnected.
    EXPECT_EQ(tally.waitsAbandoned, row.abandoned) << row.name;
  }
}

}  // namespace
