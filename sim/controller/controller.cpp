// Power-on state, event log, console output queue and memory bookkeeping
// of the virtual controller.
#include "controller.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace vctl {

const char* const kDefaultFirmwareVersion = "4.2.1";
const char* const kBootPrompt = "PMON> ";
const char* const kFirmwarePrompt = "VYR> ";

// Uses the steady clock, so wall-clock changes do not move logged times.
int64_t nowMs(const Controller& ctl) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               ctl.start)
      .count();
}

// The caller holds ctl.mu; io.mu is taken inside it, in the same order as elsewhere. Motion state
// is rebuilt from defaults (axes and speed), but handle ownership and both counters are carried
// over, so handles held by open connections stay valid and new ones do not reuse numbers.
void resetToPowerOn(Controller& ctl) {
  ctl.state = ControllerState{};
  ctl.console = ConsoleSession{};
  ctl.faults = Faults{};
  ctl.events.clear();
  ctl.cmdLog.clear();
  ctl.callLog.clear();
  MotionState fresh;
  fresh.handleOwner = ctl.motion.handleOwner;  // open connections keep their handles
  fresh.nextHandle = ctl.motion.nextHandle;
  fresh.nextConnection = ctl.motion.nextConnection;
  ctl.motion = fresh;
  {
    std::lock_guard<std::mutex> lock(ctl.io.mu);
    ctl.io.rxLog.clear();
    ctl.io.txLog.clear();
    ctl.io.droppedOutput = 0;
  }
  // The power-on state puts a firmware image in flash at 0xb0000000, 0x300000 bytes long, before
  // entering firmware, so the flash_firmware state value shows it.
  if (ctl.startInFirmware) {
    MemoryContent fw;
    fw.kind = ContentKind::Firmware;
    fw.imageName = "(flash)";
    fw.version = kDefaultFirmwareVersion;
    storeRegion(ctl.state, 0xb0000000u, 0x300000u, fw);
    enterFirmware(ctl, kDefaultFirmwareVersion);
  }
}

void addEvent(Controller& ctl, const std::string& text) {
  ctl.events.push_back({nowMs(ctl), text});
  // Keeps at most 10000 events, dropping the oldest.
  if (ctl.events.size() > 10000) ctl.events.erase(ctl.events.begin());
}

void consolePrint(Controller& ctl, const std::string& text) {
  if (text.empty()) return;
  std::lock_guard<std::mutex> lock(ctl.io.mu);
  const size_t kMaxPending = 1u << 20;
  // If the queue would exceed 1 MiB, the whole text is dropped rather than cut, only its byte
  // count is kept, and it is not added to txLog.
  if (ctl.io.pending.size() + text.size() > kMaxPending) {
    ctl.io.droppedOutput += text.size();
    return;
  }
  ctl.io.pending += text;
  ctl.io.txLog.push_back({nowMs(ctl), text});
  if (ctl.io.txLog.size() > 20000) ctl.io.txLog.erase(ctl.io.txLog.begin());
  if (ctl.io.wakeFd >= 0) {
    uint64_t one = 1;
    ssize_t ignored = write(ctl.io.wakeFd, &one, sizeof one);
    (void)ignored;
  }
}

// An empty version falls back to the default. Working offsets are reloaded from the stored ones,
// and macros, patterns and motor-on sets start empty.
void enterFirmware(Controller& ctl, const std::string& version) {
  ControllerState& st = ctl.state;
  st.mode = Mode::Firmware;
  st.loadWaiting = false;
  st.runningVersion = version.empty() ? kDefaultFirmwareVersion : version;
  st.offsets = st.storedOffsets;
  st.macros.clear();
  st.patternAxes.clear();
  st.motorOn.clear();
  addEvent(ctl, "mode firmware " + st.runningVersion);
}

void enterBootMonitor(Controller& ctl) {
  ControllerState& st = ctl.state;
  st.mode = Mode::BootMonitor;
  st.loadWaiting = false;
  st.hostport = "tty0";
  st.patternAxes.clear();
  st.motorOn.clear();
  st.macros.clear();
  st.runningVersion.clear();
  for (int a = 1; a <= kMotionAxes; ++a) ctl.motion.axes[a].enabled = false;
  addEvent(ctl, "mode pmon");
}

// Searches from the newest region back, so where stores overlap the latest one wins. The end is
// computed in 64 bits so a region reaching 0xffffffff does not wrap; for example, start 0xb0000000
// with size 0x300000 covers up to 0xb02fffff.
const MemoryRegion* regionAt(const ControllerState& st, uint32_t address) {
  for (auto it = st.memory.rbegin(); it != st.memory.rend(); ++it) {
    uint64_t end = static_cast<uint64_t>(it->start) + it->size;
    if (address >= it->start && address < end) return &*it;
  }
  return nullptr;
}

// Only regions lying wholly inside the new range are removed. A region that only partly overlaps
// is kept, but regionAt finds the newer one first.
void storeRegion(ControllerState& st, uint32_t start, uint32_t size, const MemoryContent& content) {
  uint64_t end = static_cast<uint64_t>(start) + size;
  std::vector<MemoryRegion> kept;
  for (const MemoryRegion& r : st.memory) {
    uint64_t rEnd = static_cast<uint64_t>(r.start) + r.size;
    if (r.start >= start && rEnd <= end) continue;  // fully overwritten
    kept.push_back(r);
  }
  kept.push_back({start, size, content});
  st.memory = kept;
}

const char* modeName(Mode mode) { return mode == Mode::Firmware ? "firmware" : "pmon"; }

const char* contentKindName(ContentKind kind) {
  switch (kind) {
    case ContentKind::Firmware:
      return "firmware";
    case ContentKind::Fpga:
      return "fpga";
    case ContentKind::Fill:
      return "fill";
    default:
      return "none";
  }
}

}  // namespace vctl
