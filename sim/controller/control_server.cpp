// Control interface commands: state, mode, console logs, say/flood, line
// settings, files, event/command/call logs, faults, speed, reset.
#include "control_server.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "byte_escape.h"
#include "console_dialogue.h"
#include "faults.h"
#include "net.h"
#include "pty_console.h"

namespace vctl {

namespace {

using Lines = std::vector<std::string>;

// The flood request waits at most this long (60 s) for the console side to take the bytes; after
// that it replies with an err line giving how many bytes were written.
const int kFloodTimeoutMs = 60000;
// Largest flood accepted, 2^30 = 1073741824 bytes, the same bound the flood error text quotes.
const uint64_t kFloodMax = 1ull << 30;

// Formats a 32-bit value as exactly eight lower-case hex digits with leading zeros, e.g.
// 0x80030000 gives "80030000"; stateLines uses it for the image entry address.
std::string hex8(uint32_t v) {
  char b[16];
  snprintf(b, sizeof b, "%08x", v);
  return b;
}

// Describes what the newest region covering `address` holds: "none" when no region covers it or it
// holds nothing, "fill XX" with the fill byte in hex (0xff gives "fill ff"), otherwise the kind
// name and image name, e.g. "firmware NAME".
std::string contentAt(const ControllerState& st, uint32_t address) {
  const MemoryRegion* r = regionAt(st, address);
  if (!r || r->content.kind == ContentKind::None) return "none";
  if (r->content.kind == ContentKind::Fill) {
    char b[8];
    snprintf(b, sizeof b, "%02x", r->content.fillValue);
    return std::string("fill ") + b;
  }
  return std::string(contentKindName(r->content.kind)) + " " + r->content.imageName;
}

// Streams each item through an ostringstream, so it joins numbers from a std::set (in their sorted
// order) as well as strings; the separator goes only between items, and an empty container gives
// "".
template <typename Container>
std::string joined(const Container& items, const char* sep) {
  std::string s;
  for (const auto& x : items) {
    std::ostringstream o;
    o << x;
    s += (s.empty() ? "" : sep) + o.str();
  }
  return s;
}

// Callers pass &array[1], so `count` values from index 1 on are printed space-separated and the
// unused index 0 is skipped.
std::string numbers(const long* values, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += (i ? " " : "") + std::to_string(values[i]);
  return s;
}

// Each entry becomes "MS TEXT". Console bytes are escaped because the reply is line-based and a
// raw CR or LF inside an entry would otherwise split it across reply lines.
Lines timedLines(const std::vector<TimedText>& log, bool escape) {
  Lines out;
  for (const TimedText& t : log)
    out.push_back(std::to_string(t.ms) + " " + (escape ? escapeBytes(t.text) : t.text));
  return out;
}

// Appends the final status line; every multi-line reply ends with it so the client knows where the
// data lines stop.
Lines withOk(Lines lines, const std::string& ok = "ok") {
  lines.push_back(ok);
  return lines;
}

// Lists one directory without descending into subdirectories. Names starting with a dot, including
// "." and "..", are skipped; the rest are sorted and only regular files are output, as "SIZE
// rel/name". A directory that cannot be opened adds nothing.
void listFiles(const std::string& root, const std::string& rel, Lines* out) {
  DIR* d = opendir((root + "/" + rel).c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != ".." && n.rfind(".", 0) != 0) names.push_back(n);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) {
    struct stat sb {};
    if (stat((root + "/" + rel + "/" + n).c_str(), &sb) == 0 && S_ISREG(sb.st_mode))
      out->push_back(std::to_string(sb.st_size) + " " + rel + "/" + n);
  }
}

// Every help line starts with "#" and comes before the final "ok", so clients read it as data
// lines.
Lines help() {
  Lines h = {
      "# state                      all state as key=value lines",
      "# get KEY                    one state value",
      "# mode [pmon|firmware]       read or set the console mode",
      "# rx [clear]                 bytes received from the station: MS ESCAPED-BYTES per read",
      "# tx [clear]                 what the controller printed, same form",
      "# say TEXT                   print TEXT on the console (escapes \\r \\n \\t \\\\ \\xHH)",
      "# flood N                    print N bytes as fast as the pty takes them; replies when done",
      "# line                       line settings the station set on the port",
      "# modem                      the console's modem lines: dtr= rts= as the station set them,",
      "#                            cts= dsr= dcd= ring= as this end sets them",
      "# modem changes [clear]      each change of DTR and RTS: MS dtr=0|1 rts=0|1",
      "# modem cts|dsr|dcd|ring 0|1 lower or raise a line of this end",
      "# files                      SIZE PATH of files in update/ and home/user/",
      "# events|cmds|calls [clear]  event log, zelcmdex commands, motion requests",
      "# fault WHAT | fault clear | faults   switch a fault on, clear all, list them",
      "# speed [UNITS-PER-SECOND]   read or set the axis speed (default 24690)",
      "# reset                      back to the power-on state (files kept)",
      "# quit                       close this connection",
      "# faults:"};
  for (const std::string& f : faultForms()) h.push_back("#   " + f);
  return withOk(h);
}

// The console's modem lines: shown, their changes by the station, and the
// lines of this end set.
Lines modem(Controller& ctl, const std::string& arg) {
  modem_lines::PortLines& lines = ctl.modemLines;
  // Without a published pseudo-terminal there are no lines to read or set, so the request fails
  // before taking any lock.
  if (!lines.published()) return {"err the console has no pseudo-terminal"};
  std::lock_guard<std::mutex> lock(ctl.io.mu);
  // Moves the station's new DTR/RTS changes into io.modemChanges under io.mu, so every modem
  // request records them before answering.
  for (const modem_lines::Change& change : lines.changesSince(ctl.io.modemChangesRead)) {
    // Converts the change's monotonic nanoseconds to milliseconds and subtracts the controller
    // start in milliseconds on the steady clock, e.g. 5000250000 ns with a start at 4000 ms gives
    // 1000 ms.
    const int64_t sinceStart =
        static_cast<int64_t>(change.monotonicNs / 1000000) -
        std::chrono::duration_cast<std::chrono::milliseconds>(ctl.start.time_since_epoch()).count();
    ctl.io.modemChanges.push_back({sinceStart, modem_lines::stationLinesText(change.lines)});
  }
  // With no argument, the station's lines and this end's lines are combined with a bitwise OR and
  // shown as one line.
  if (arg.empty()) return {"ok " + modem_lines::linesText(lines.stationLines() | lines.farLines())};
  if (arg == "changes") return withOk(timedLines(ctl.io.modemChanges, false));
  if (arg == "changes clear") {
    ctl.io.modemChanges.clear();
    return {"ok"};
  }
  // Anything other than the changes forms is handed to setFarLine; a form it rejects gives the
  // usage error.
  if (!lines.setFarLine(arg))
    return {"err give a line of this end and 0 or 1, e.g. modem dsr 0; or modem changes"};
  return {"ok"};
}

Lines flood(Controller& ctl, const std::string& arg) {
  char* end = nullptr;
  // The count must be plain decimal with no trailing text, from 1 up to kFloodMax.
  unsigned long long n = strtoull(arg.c_str(), &end, 10);
  if (arg.empty() || *end != '\0' || n == 0 || n > kFloodMax)
    return {"err give a byte count from 1 to 1073741824, e.g. flood 100000"};
  auto start = std::chrono::steady_clock::now();
  std::unique_lock<std::mutex> lock(ctl.io.mu);
  // Only one flood runs at a time: a non-zero floodLeft means another request's flood has not
  // finished.
  if (ctl.io.floodLeft > 0) return {"err a flood is already running; wait for it to end"};
  ctl.io.floodLeft = n;
  ctl.io.floodWritten = 0;
  uint64_t one = 1;
  // Writing 1 to the eventfd wakes the console thread so it starts writing the flood without
  // waiting for other activity.
  ssize_t ignored = write(ctl.io.wakeFd, &one, sizeof one);
  (void)ignored;
  // Waits with io.mu released until every byte is taken or shutdown begins, for at most
  // kFloodTimeoutMs; `done` is false on time-out.
  bool done = ctl.io.changed.wait_for(lock, std::chrono::milliseconds(kFloodTimeoutMs),
                                      [&] { return ctl.io.floodLeft == 0 || ctl.stopping.load(); });
  uint64_t written = ctl.io.floodWritten;
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                  start)
                .count();
  // On time-out, shutdown or a short count, floodLeft is zeroed so a later flood is not refused as
  // already running. For example, 40000 of 100000 bytes taken after 60000 ms gives "err only 40000
  // of 100000 bytes were taken in 60000 ms; ...".
  if (!done || written < n) {
    ctl.io.floodLeft = 0;
    return {"err only " + std::to_string(written) + " of " + std::to_string(n) +
            " bytes were taken in " + std::to_string(ms) +
            " ms; is the station reading the serial port?"};
  }
  return {"ok " + std::to_string(written) + " bytes in " + std::to_string(ms) + " ms"};
}

// The caller holds the lock that guards `log`. "clear" empties it, no argument lists it followed
// by "ok", and any other argument is an error.
Lines logCommand(std::vector<TimedText>& log, const std::string& arg, bool escape) {
  if (arg == "clear") {
    log.clear();
    return {"ok"};
  }
  if (!arg.empty()) return {"err the only option is 'clear'"};
  return withOk(timedLines(log, escape));
}

// rx and tx live in the console I/O record, so they are read under io.mu instead of ctl.mu, and
// their bytes are escaped.
Lines consoleLog(Controller& ctl, bool rx, const std::string& arg) {
  std::lock_guard<std::mutex> lock(ctl.io.mu);
  return logCommand(rx ? ctl.io.rxLog : ctl.io.txLog, arg, true);
}

// Runs under ctl.mu. consolePrint then takes io.mu inside it, which keeps io.mu as the inner
// (leaf) lock. Switching mode also prints that mode's banner, as after a real start.
Lines setMode(Controller& ctl, const std::string& arg) {
  std::lock_guard<std::mutex> lock(ctl.mu);
  if (arg.empty()) return {std::string("ok ") + modeName(ctl.state.mode)};
  if (arg == "pmon") {
    enterBootMonitor(ctl);
    consolePrint(ctl, bootMonitorBanner() + kBootPrompt);
  } else if (arg == "firmware") {
    enterFirmware(ctl, kDefaultFirmwareVersion);
    consolePrint(ctl, firmwareBanner(ctl.state.runningVersion, 0x80030000u));
  } else {
    return {"err mode must be pmon or firmware"};
  }
  return {std::string("ok ") + modeName(ctl.state.mode)};
}

Lines speed(Controller& ctl, const std::string& arg) {
  std::lock_guard<std::mutex> lock(ctl.mu);
  if (!arg.empty()) {
    char* end = nullptr;
    double v = strtod(arg.c_str(), &end);
    // `!(v > 0)` also rejects NaN; the upper bound is 1e9 and trailing text is refused. With no
    // argument the current speed is just reported, e.g. "ok 24690".
    if (*end != '\0' || !(v > 0) || v > 1e9)
      return {"err give units per second above 0, e.g. speed 24690"};
    ctl.motion.unitsPerSecond = v;
  }
  char b[40];
  snprintf(b, sizeof b, "ok %g", ctl.motion.unitsPerSecond);
  return {b};
}

}  // namespace

// Keys come in a fixed order, each once; absent values print as "key=" with nothing after the
// sign.
std::vector<std::string> stateLines(Controller& ctl) {
  const ControllerState& st = ctl.state;
  const LoadedImage& img = st.lastImage;
  Lines s;
  auto kv = [&s](const std::string& k, const std::string& v) { s.push_back(k + "=" + v); };
  kv("mode", modeName(st.mode));
  kv("hostport", st.hostport);
  kv("load_waiting", st.loadWaiting ? "1" : "0");
  kv("image", img.present ? img.name : "");
  kv("image_kind", img.present ? contentKindName(img.kind) : "none");
  kv("image_good", img.good ? "1" : "0");
  kv("image_file_bytes", std::to_string(img.fileBytes));
  kv("image_data_bytes", std::to_string(img.dataBytes));
  kv("image_records", std::to_string(img.records));
  kv("image_entry", img.hasEntry ? hex8(img.entryAddress) : "");
  kv("image_version", img.version);
  kv("image_problem", img.problem);
  kv("ram_81030000", contentAt(st, 0x81030000u));
  kv("ram_80030000", contentAt(st, 0x80030000u));
  kv("flash_firmware", contentAt(st, 0xb0000000u));
  kv("flash_fpga", contentAt(st, 0xb0400000u));
  kv("flash_config", contentAt(st, 0xb03f0000u));
  // The configuration flash counts as factory default only while its newest region is a fill of
  // 0xff.
  const MemoryRegion* cfg = regionAt(st, 0xb03f0000u);
  kv("config_factory_default",
     cfg && cfg->content.kind == ContentKind::Fill && cfg->content.fillValue == 0xff ? "1" : "0");
  kv("version", st.runningVersion);
  // Macro labels come from the map's keys, so they are listed in ascending order.
  kv("macros_defined", joined(std::vector<std::string>([&] {
                                std::vector<std::string> v;
                                for (const auto& m : st.macros)
                                  v.push_back(std::to_string(m.first));
                                return v;
                              }()),
                              ","));
  kv("motor_on", joined(st.motorOn, ","));
  kv("pattern_axes", joined(st.patternAxes, ","));
  kv("pattern_running", st.patternAxes.empty() ? "0" : "1");
  // Index 0 of these arrays is unused, so numbering starts at element 1.
  kv("offsets", numbers(&st.offsets[1], kOffsetAxes));
  kv("stored_offsets", numbers(&st.storedOffsets[1], kOffsetAxes));
  kv("pots", numbers(&st.pots[1], kPotChannels));
  kv("pots_write_protected", st.potsWriteProtected ? "1" : "0");
  kv("config_model", std::to_string(st.configModel));
  kv("fpga_model", std::to_string(st.fpgaModel));
  kv("macro_pending", st.macroNamePending);
  kv("macros_registered", joined(st.macrosRegistered, ","));
  kv("macro_files_run", joined(st.macroFilesRun, ","));
  kv("mc", joined(st.mcCommands, ","));
  kv("resets", std::to_string(st.resets));
  // Counts the motion handles currently held by connections.
  kv("open_handles", std::to_string(ctl.motion.handleOwner.size()));
  kv("faults", joined(describeFaults(ctl.faults), ";"));
  kv("pty", ctl.ptyPath);
  return s;
}

std::vector<std::string> controlRequest(Controller& ctl, const std::string& request) {
  // The verb is the text before the first space and the argument is everything after that one
  // space, untrimmed. So "mode  pmon" gives the argument " pmon" and an error, and "state x"
  // matches no branch and is reported as unknown.
  std::string verb = request.substr(0, request.find(' '));
  std::string arg = request.size() > verb.size() ? request.substr(verb.size() + 1) : "";
  if (verb == "help") return help();
  if (verb == "state" && arg.empty()) {
    std::lock_guard<std::mutex> lock(ctl.mu);
    return withOk(stateLines(ctl));
  }
  // Matches by the prefix "KEY=", e.g. "get mode" gives "ok pmon". An empty key looks for a line
  // starting with "=", which no line does, so it fails.
  if (verb == "get") {
    std::lock_guard<std::mutex> lock(ctl.mu);
    for (const std::string& l : stateLines(ctl))
      if (l.compare(0, arg.size() + 1, arg + "=") == 0) return {"ok " + l.substr(arg.size() + 1)};
    return {"err no state key '" + arg + "'; type 'state' for the keys"};
  }
  if (verb == "mode") return setMode(ctl, arg);
  if (verb == "rx" || verb == "tx") return consoleLog(ctl, verb == "rx", arg);
  if (verb == "say") {
    // Does not take ctl.mu; consolePrint takes io.mu itself.
    consolePrint(ctl, unescapeBytes(arg));
    return {"ok"};
  }
  if (verb == "flood") return flood(ctl, arg);
  if (verb == "line") return {"ok " + lineSettingsText(readLineSettings(ctl.slaveFd))};
  if (verb == "modem") return modem(ctl, arg);
  if (verb == "files") {
    Lines out;
    listFiles(ctl.root, "update", &out);
    listFiles(ctl.root, "home/user", &out);
    return withOk(out);
  }
  // These logs are guarded by ctl.mu and are listed unescaped.
  if (verb == "events" || verb == "cmds" || verb == "calls") {
    std::lock_guard<std::mutex> lock(ctl.mu);
    auto& log = verb == "events" ? ctl.events : verb == "cmds" ? ctl.cmdLog : ctl.callLog;
    return logCommand(log, arg, false);
  }
  if (verb == "fault") {
    std::lock_guard<std::mutex> lock(ctl.mu);
    if (arg == "clear") {
      // Clearing restores every fault to its default at once and logs one event; applyFault logs
      // its own event for each fault it sets.
      ctl.faults = Faults{};
      addEvent(ctl, "faults cleared");
      return {"ok"};
    }
    std::string error;
    if (!applyFault(ctl, arg, &error)) return {"err " + error};
    return {"ok"};
  }
  if (verb == "faults") {
    std::lock_guard<std::mutex> lock(ctl.mu);
    return withOk(describeFaults(ctl.faults));
  }
  if (verb == "speed") return speed(ctl, arg);
  if (verb == "reset") {
    std::lock_guard<std::mutex> lock(ctl.mu);
    // resetToPowerOn empties the event log, so the event added next is the first one afterwards.
    // The banner then follows whichever mode the reset chose.
    resetToPowerOn(ctl);
    addEvent(ctl, "reset to power-on");
    consolePrint(ctl, ctl.state.mode == Mode::Firmware
                          ? firmwareBanner(ctl.state.runningVersion, 0x80030000u)
                          : bootMonitorBanner() + kBootPrompt);
    return {"ok"};
  }
  return {"err unknown request '" + verb + "'; type 'help' for the list"};
}

bool startControlServer(Controller& ctl, TcpService& service, in_addr host, uint16_t port,
                        std::string* error) {
  service.name = "control";
  // On success the bound port is also written to ctl.controlPort through the pointer.
  service.listenFd = listenTcp(host, port, &ctl.controlPort, error);
  if (service.listenFd < 0) {
    *error = "control interface: " + *error;
    return false;
  }
  // Refused connections get a single err line, in the same form as other errors.
  service.refusal = [](const std::string& reason) { return "err " + reason + "\n"; };
  return startTcpService(
      ctl, service,
      [](Controller& c, int fd) {
        LineReader reader;
        reader.fd = fd;
        for (;;) {
          std::string line;
          // Blocks up to an hour for a line of at most 65536 bytes and also returns when stopFd
          // becomes readable. A negative result ends the connection; zero reads again without
          // answering.
          int rc = readLine(reader, &line, c.stopFd, 3600 * 1000, 65536);
          if (rc < 0) break;
          if (rc == 0) continue;
          // quit is answered here, not in controlRequest, because it closes this connection.
          if (line == "quit") {
            sendAll(fd, "ok bye\n");
            break;
          }
          std::string out;
          // The whole reply is joined and sent in one sendAll; if the send fails the connection is
          // dropped.
          for (const std::string& l : controlRequest(c, line)) out += l + "\n";
          if (!sendAll(fd, out)) break;
        }
      },
      error);
}

}  // namespace vctl
