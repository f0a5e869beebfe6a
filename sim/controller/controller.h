// The one record of the running virtual controller: what it remembers
// (mode, images in RAM and flash, offsets, pots, model codes, axes), the
// faults switched on, and the logs tests read. Every thread reaches it
// through a Controller&; `mu` guards all of it except the console I/O
// record, which has its own (leaf) lock.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "sim/modem_lines/modem_lines.h"

namespace vctl {

enum class Mode { BootMonitor, Firmware };

enum class ContentKind { None, Firmware, Fpga, Fill };

// What a stretch of RAM or flash holds.
struct MemoryContent {
  ContentKind kind = ContentKind::None;
  std::string imageName;
  uint64_t imageBytes = 0;
  std::string version;  // firmware images only
  unsigned fillValue = 0;
};

struct MemoryRegion {
  uint32_t start = 0;
  uint32_t size = 0;
  MemoryContent content;
};

// The last image the TFTP server received (good or bad).
struct LoadedImage {
  bool present = false;
  bool good = false;
  std::string name;
  ContentKind kind = ContentKind::None;
  uint64_t fileBytes = 0;
  uint64_t dataBytes = 0;
  int records = 0;
  uint32_t lowAddress = 0, highAddress = 0;
  bool hasEntry = false;
  uint32_t entryAddress = 0;
  std::string version;
  std::string problem;  // "line 12: checksum ..." for a bad image
};

constexpr int kOffsetAxes = 12;
constexpr int kPotChannels = 8;
constexpr int kMotionAxes = 8;
constexpr int kOptoInputs = 4;  // limit +, limit -, drive fault, coarse home
constexpr long kOffsetLimit = 32767;
constexpr long kPotMax = 65535;

struct ControllerState {
  Mode mode = Mode::BootMonitor;
  std::string hostport = "tty0";
  bool loadWaiting = false;
  uint32_t loadOffset = 0;
  LoadedImage lastImage;
  std::vector<MemoryRegion> memory;  // newest last
  std::string runningVersion;        // firmware version while it runs
  // Firmware side.
  std::map<long, std::string> macros;  // md label -> body
  std::set<int> motorOn;
  std::set<int> patternAxes;                          // axes whose DAC pattern runs
  std::array<long, kOffsetAxes + 1> offsets{};        // index 1..12
  std::array<long, kOffsetAxes + 1> storedOffsets{};  // kept in flash
  std::array<long, kPotChannels + 1> pots{};          // index 1..8
  bool potsWriteProtected = true;
  bool potProtectRequested = false;  // 0SO0 seen, waiting for wc
  std::vector<std::string> macroFilesRun;
  std::vector<std::string> mcCommands;
  long configModel = 0;                       // 1000..1005 from command 158
  long fpgaModel = 0;                         // 10..15 from command 158
  std::string macroNamePending;               // from command 279
  std::vector<std::string> macrosRegistered;  // from command 273
  int resets = 0;
};

// Console line assembly (echo, CR/LF handling).
struct ConsoleSession {
  std::string line;
  char lastLineEnd = 0;  // CR or LF that ended the previous line, 0 otherwise
};

enum class OptoFaultKind { Healthy, Never, After };
struct OptoFault {
  OptoFaultKind kind = OptoFaultKind::Healthy;
  double afterSeconds = 0;
};

enum class EncoderFault { None, Off, Stuck, Offset };

struct AxisFaults {
  EncoderFault encoder = EncoderFault::None;
  double encoderOffset = 0;
  double positionShort = 0;
  bool motionStuck = false;
  bool notStepper = false;
  std::array<OptoFault, kOptoInputs> opto{};
};

struct Faults {
  bool tftpDrop = false;
  bool tftpRefuse = false;
  bool ftpRefuse = false;
  bool consoleSilent = false;
  bool openRefuse = false;
  long openCode = -2;
  std::array<AxisFaults, kMotionAxes + 1> axis{};  // index 1..8
};

struct Axis {
  bool enabled = false;
  int64_t enabledAtMs = 0;
  double moveFrom = 0, moveTo = 0;
  int64_t moveStartMs = 0;
  int64_t moveDurationMs = 0;
  bool stalled = false;      // a stuck axis: never reaches its target
  double auxOffset = 0;      // aux = position + auxOffset
  double auxStuckValue = 0;  // what a stuck encoder reads
};

struct MotionState {
  std::array<Axis, kMotionAxes + 1> axes{};  // index 1..8
  double unitsPerSecond = 24690;             // 12345 units in 0.5 s
  std::map<int, int> handleOwner;            // handle -> connection number
  int nextHandle = 1;
  int nextConnection = 1;
};

struct TimedText {
  int64_t ms = 0;
  std::string text;
};

// Console bytes and output queue; guarded by its own lock.
struct ConsoleIo {
  std::mutex mu;
  std::condition_variable changed;
  std::string pending;     // controller output not yet taken by the pty
  uint64_t floodLeft = 0;  // flood bytes still to write
  uint64_t floodWritten = 0;
  std::vector<TimedText> rxLog;         // bytes from the station, one entry per read
  std::vector<TimedText> txLog;         // what the controller printed
  std::vector<TimedText> modemChanges;  // the station's DTR and RTS changes read so far
  uint32_t modemChangesRead = 0;        // the next change to read from the lines file
  uint64_t droppedOutput = 0;
  int wakeFd = -1;  // eventfd that wakes the console thread
};

struct Controller {
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::string root;  // sandbox with update/ and home/user/
  std::string hostText = "127.0.0.1";
  uint16_t tftpPort = 0, ftpPort = 0, motionPort = 0, controlPort = 0;
  std::string ptyPath;
  int slaveFd = -1;                   // kept open so the master never hangs up
  modem_lines::PortLines modemLines;  // the console's modem lines, as the station sees them
  int stopFd = -1;                    // eventfd, readable once shutdown began
  std::atomic<bool> stopping{false};

  std::mutex mu;
  ControllerState state;
  ConsoleSession console;
  Faults faults;
  MotionState motion;
  bool startInFirmware = false;
  std::vector<TimedText> events;   // uploads, images, mode changes, notes
  std::vector<TimedText> cmdLog;   // zelcmdex commands: "158 2 1004"
  std::vector<TimedText> callLog;  // motion requests: "getpos 1 3 -> ok 0"

  ConsoleIo io;
};

// Milliseconds since the controller started (monotonic).
int64_t nowMs(const Controller& ctl);

// Back to the power-on state (state, faults, logs); keeps sandbox files.
void resetToPowerOn(Controller& ctl);  // caller holds ctl.mu

// Adds a line to the event log (caller holds ctl.mu).
void addEvent(Controller& ctl, const std::string& text);

// Queues text for the console (the pty); safe from any thread.
void consolePrint(Controller& ctl, const std::string& text);

// Puts the firmware into the running state (banner not included).
void enterFirmware(Controller& ctl, const std::string& version);  // caller holds ctl.mu

// Returns the state to the boot monitor after a reset.
void enterBootMonitor(Controller& ctl);  // caller holds ctl.mu

// Region holding `address`, newest first; nullptr when nothing is there.
const MemoryRegion* regionAt(const ControllerState& st, uint32_t address);

// Records new content for [start, start+size) in RAM or flash.
void storeRegion(ControllerState& st, uint32_t start, uint32_t size, const MemoryContent& content);

const char* modeName(Mode mode);
const char* contentKindName(ContentKind kind);

extern const char* const kDefaultFirmwareVersion;  // "4.2.1"
extern const char* const kBootPrompt;              // "PMON> "
extern const char* const kFirmwarePrompt;          // "VYR> "

}  // namespace vctl
