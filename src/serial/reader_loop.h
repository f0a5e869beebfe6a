// The serial reader thread's decisions, apart from the port: wait for a
// received character, hand what is queued to the terminal, pause after a
// wait that failed, and end when the connection is closed, whatever point
// of the loop the close meets. The Win32 side supplies the port's calls
// (serial_connection.cpp); the tests supply scripted ones.
//
// How a pending wait ends at a disconnect: Disconnect clears the flag,
// clears the port's event mask (which ends a pending wait: Windows completes
// it with an empty mask, Wine cancels it) and signals the stop. A wait that
// began after the mask was cleared may pend for good (Wine's wait ignores
// CancelIo), so on the stop the reader gives its wait a moment to end and
// otherwise ends it itself. A wait that cannot be ended at all is left to
// the port's closing; the loop then ends anyway, so Disconnect never hangs.
#pragma once

#include <cstdint>
#include <functional>

#include "state/reader_tally.h"

constexpr uint32_t kEventReceivedCharacter = 0x0001;  // EV_RXCHAR
// How long a wait may take to end on its own after the stop, and then after
// the reader ended it.
constexpr uint32_t kWaitGraceMs = 250;
constexpr uint32_t kOwnWaitEndMs = 2000;

enum class WaitStart { Completed, Pending, Failed };
enum class PendingEnd { WaitEnded, StopAsked };

struct ReaderPort {
  std::function<bool()> connected;                       // the connection's flag
  std::function<WaitStart(uint32_t& events)> beginWait;  // events are valid when Completed
  std::function<PendingEnd()> awaitWaitOrStop;           // blocks until the wait ends or the stop
  std::function<bool(uint32_t ms)> waitEndsWithin;   // true when the pending wait has ended by then
  std::function<void()> endOwnWait;                  // asks the port to end the pending wait
  std::function<bool(uint32_t& events)> finishWait;  // the ended wait: true when it completed
  std::function<uint32_t()> drain;                   // hands what is queued to the terminal
  std::function<void()> pauseAfterFailure;           // rests, ending early on bytes or the stop
};

enum class ReaderEnd {
  Disconnected,  // the flag was found cleared
  WaitAbandoned  // a pending wait would not end; the port's closing ends it
};

ReaderEnd runReaderLoop(const ReaderPort& port, ReaderTally& tally);
