// Publishing and reading the modem lines file of a test rig's serial port.
#include "modem_lines.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace modem_lines {

namespace {

// Ordered so the first two entries are the station's DTR and RTS, which stationLinesText takes by
// count; setFarLine looks names up here too.
const struct {
  const char* name;
  uint32_t bit;
} kLineNames[] = {{"dtr", kDtr}, {"rts", kRts}, {"cts", kCts},
                  {"dsr", kDsr}, {"dcd", kDcd}, {"ring", kRing}};

// TIOCGICOUNT's counters in the file's order: CTS, DSR, RING, DCD.
const uint32_t kCountedLines[4] = {kCts, kDsr, kRing, kDcd};

// Both processes map the same file, so fields are read with acquire and written with release: a
// reader that sees a value also sees the writes made before it.
uint32_t load(const uint32_t& field) { return __atomic_load_n(&field, __ATOMIC_ACQUIRE); }
void store(uint32_t& field, uint32_t value) { __atomic_store_n(&field, value, __ATOMIC_RELEASE); }

}  // namespace

// A non-empty variable wins; otherwise the default prefix gets the user id, e.g. uid 1000 gives
// /tmp/vyr-modem-lines-1000, the same folder the preload builds.
std::string linesFolder() {
  const char* dir = getenv(VYR_MODEM_LINES_DIR_VARIABLE);
  if (dir != nullptr && dir[0] != '\0') return dir;
  return VYR_MODEM_LINES_DEFAULT_DIR + std::to_string(getuid());
}

namespace {

// Names and states of the first `count` lines of kLineNames.
std::string namedLines(uint32_t lines, size_t count) {
  std::string text;
  // Entries are joined by single spaces with no leading one; e.g. kDtr | kCts gives "dtr=1 rts=0
  // cts=1 dsr=0 dcd=0 ring=0" for all six.
  for (size_t i = 0; i < count; ++i)
    text += (text.empty() ? "" : " ") + std::string(kLineNames[i].name) + "=" +
            ((lines & kLineNames[i].bit) != 0 ? "1" : "0");
  return text;
}

}  // namespace

std::string linesText(uint32_t lines) { return namedLines(lines, std::size(kLineNames)); }
std::string stationLinesText(uint32_t lines) { return namedLines(lines, 2); }

bool PortLines::setFarLine(const std::string& setting) {
  // "cts 1" splits at the first space into "cts" and "1"; with no space the value is empty and
  // refused below, as is " 1" from "cts  1".
  const size_t space = setting.find(' ');
  const std::string name = setting.substr(0, space);
  const std::string value = space == std::string::npos ? "" : setting.substr(space + 1);
  uint32_t bit = 0;
  for (const auto& line : kLineNames)
    if (name == line.name) bit = line.bit;
  // A station name or an unknown one yields no far bit, so both are refused untouched; the file
  // must already be published, since farLines reads it.
  if ((bit & (kCts | kDsr | kDcd | kRing)) == 0 || (value != "0" && value != "1")) return false;
  setFarLines(value == "1" ? farLines() | bit : farLines() & ~bit);
  return true;
}

PortLines::~PortLines() {
  if (shared_ == nullptr) return;
  // The file stays on disk with pulled set, so the preload answers modem calls on this pty with
  // EIO until a new publish replaces it.
  setPulled(true);
  munmap(shared_, sizeof *shared_);
}

bool PortLines::publish(const std::string& ptsPath, uint32_t farLines, std::string* error) {
  const std::string prefix = "/dev/pts/";
  if (ptsPath.compare(0, prefix.size(), prefix) != 0) {
    *error = ptsPath + " is not a pseudo-terminal slave";
    return false;
  }
  const std::string folder = linesFolder();
  mkdir(folder.c_str(), 0700);
  // The file is made anew: a reader holding the old one's mapping sees its
  // identity change and maps this one.
  const std::string path = folder + "/pts-" + ptsPath.substr(prefix.size());
  // The file is filled under the .new name and renamed onto pts-N only after magic is set, so the
  // final name never shows a half-initialised file; /dev/pts/7 gives FOLDER/pts-7.
  const std::string fresh = path + ".new";
  int fd = open(fresh.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // ftruncate zero-fills the new file, so pulled, station_lines, far_changes and the history all
  // start at zero.
  if (fd < 0 || ftruncate(fd, sizeof(vyr_modem_lines)) != 0) {
    *error = "cannot make the modem lines file " + fresh + ": " + strerror(errno);
    if (fd >= 0) close(fd);
    return false;
  }
  void* mapped = mmap(nullptr, sizeof(vyr_modem_lines), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (mapped == MAP_FAILED) {
    *error = "cannot map the modem lines file " + fresh + ": " + strerror(errno);
    return false;
  }
  shared_ = static_cast<vyr_modem_lines*>(mapped);
  shared_->far_lines = farLines;
  store(shared_->magic, VYR_MODEM_LINES_MAGIC);
  if (rename(fresh.c_str(), path.c_str()) != 0) {
    *error = "cannot publish the modem lines file " + path + ": " + strerror(errno);
    munmap(shared_, sizeof *shared_);
    shared_ = nullptr;
    return false;
  }
  return true;
}

void PortLines::setFarLines(uint32_t lines) {
  // Each of CTS, DSR, RING and DCD that differs bumps its own TIOCGICOUNT counter; e.g. going from
  // CTS|DSR to DSR|DCD bumps far_changes[0] and far_changes[3].
  const uint32_t before = load(shared_->far_lines);
  for (int i = 0; i < 4; ++i)
    if (((before ^ lines) & kCountedLines[i]) != 0)
      __atomic_fetch_add(&shared_->far_changes[i], 1, __ATOMIC_ACQ_REL);
  store(shared_->far_lines, lines);
}

void PortLines::setPulled(bool pulled) { store(shared_->pulled, pulled ? 1 : 0); }
uint32_t PortLines::farLines() const { return load(shared_->far_lines); }
uint32_t PortLines::stationLines() const { return load(shared_->station_lines); }
bool PortLines::pulled() const { return load(shared_->pulled) != 0; }

std::vector<Change> PortLines::changesSince(uint32_t& next) const {
  std::vector<Change> changes;
  const uint32_t count = load(shared_->change_count);
  // A reader more than the history behind has lost the oldest slots; e.g. next 0 with count 1500
  // moves next to 476, the oldest still kept.
  if (count - next > VYR_MODEM_LINES_HISTORY) next = count - VYR_MODEM_LINES_HISTORY;
  for (; next != count; ++next) {
    const vyr_modem_change& slot = shared_->changes[next % VYR_MODEM_LINES_HISTORY];
    // A sequence ahead of next + 1 by less than half the 32-bit range means a later change reused
    // the slot, so this one is skipped; any other mismatch, such as the 0 written while recording,
    // stops the loop with next left on it.
    const uint32_t sequence = load(slot.sequence);
    if (sequence != next + 1 && sequence - (next + 1) < 0x80000000u) continue;  // overwritten
    if (sequence != next + 1) break;  // still being written: the next call takes it
    // E.g. 12 s and 500 ns give 12000000500 ns.
    changes.push_back({uint64_t{slot.seconds} * 1000000000u + slot.nanoseconds, load(slot.lines)});
  }
  return changes;
}

}  // namespace modem_lines
