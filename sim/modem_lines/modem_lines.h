// The far end's side of the modem lines of a test rig's serial port: publishes the
// lines file of its pseudo-terminal (see modem_lines_layout.h), sets CTS,
// DSR, DCD and RING, marks the adapter pulled, and reads DTR and RTS with
// the times the station changed them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "modem_lines_layout.h"

namespace modem_lines {

// The lines a far end may set, as TIOCM_ bits.
enum FarLine : uint32_t { kCts = 0x020, kDcd = 0x040, kRing = 0x080, kDsr = 0x100 };
// The station's lines.
enum StationLine : uint32_t { kDtr = 0x002, kRts = 0x004 };

// A live controller's console: clear to send, data set ready, carrier.
constexpr uint32_t kDefaultFarLines = kCts | kDsr | kDcd;

struct Change {
  uint64_t monotonicNs;  // CLOCK_MONOTONIC when the station made it
  uint32_t lines;        // DTR and RTS after it
};

class PortLines {
 public:
  PortLines() = default;
  PortLines(const PortLines&) = delete;
  PortLines& operator=(const PortLines&) = delete;
  ~PortLines();  // a far end that ends is an adapter pulled: every modem call fails

  // Publishes the lines of the pty slave at `ptsPath` (e.g. /dev/pts/7):
  // far lines `farLines`, DTR and RTS low, no history. False with *error
  // when the file cannot be made.
  bool publish(const std::string& ptsPath, uint32_t farLines, std::string* error);
  bool published() const { return shared_ != nullptr; }

  void setFarLines(uint32_t lines);  // counts each line that changed
  // "cts|dsr|dcd|ring 0|1": lowers or raises that line of the far end; false
  // (and nothing changed) for anything else.
  bool setFarLine(const std::string& setting);
  void setPulled(bool pulled);  // every modem call fails while set
  uint32_t farLines() const;
  uint32_t stationLines() const;
  bool pulled() const;
  // The changes recorded since the one numbered `next` (counting from 0);
  // `next` moves past them. Changes overwritten before they were read are
  // skipped.
  std::vector<Change> changesSince(uint32_t& next) const;

 private:
  vyr_modem_lines* shared_ = nullptr;
};

// "dtr=1 rts=0 cts=1 dsr=1 dcd=1 ring=0"
std::string linesText(uint32_t lines);
// The station's two: "dtr=1 rts=0"
std::string stationLinesText(uint32_t lines);
// The folder of the lines files (VYR_MODEM_LINES_DIR or the per-user default).
std::string linesFolder();

}  // namespace modem_lines
