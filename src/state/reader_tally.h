// How the serial reader thread's waits for a received character have ended,
// counted for whoever wants to know which path the line takes (a real port's
// waits pend until a byte arrives; a port whose far end is gone fails them).
// Written by the reader thread only; read by anyone.
#pragma once

#include <atomic>
#include <cstdint>

struct ReaderTally {
  std::atomic<uint32_t> waitsPended{0};         // waits that pended
  std::atomic<uint32_t> charactersByWait{0};    // pending waits that completed with a character
  std::atomic<uint32_t> failedWaits{0};         // waits that failed (at once or after pending)
  std::atomic<uint32_t> waitsEndedByReader{0};  // pending waits the reader ended itself on a stop
  std::atomic<uint32_t> waitsAbandoned{0};      // pending waits that would not end even then
};
