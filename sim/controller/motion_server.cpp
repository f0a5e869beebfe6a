// Motion request handling: handles, axis configuration, enable, positions,
// moves that follow over time, at-target waits, status words, and the
// numbered controller commands (zelcmdex).
#include "motion_server.h"

#include <poll.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "motion_model.h"
#include "net.h"

namespace vctl {

namespace {

// %.17g prints enough digits for the value to be read back as the same double.
std::string formatDouble(double v) {
  char b[40];
  snprintf(b, sizeof b, "%.17g", v);
  return b;
}

// Rejects overflow (errno), trailing characters and values outside lo..hi. Leading spaces are
// accepted by strtoll.
bool parseLong(const std::string& s, long long lo, long long hi, long long* out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long long v = strtoll(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// Rejects trailing text, infinity and NaN.
bool parseDouble(const std::string& s, double* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  double v = strtod(s.c_str(), &end);
  if (*end != '\0' || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

std::string err(int code, const std::string& message) {
  return "err " + std::to_string(code) + " " + message;
}

const std::string kBadHandle = "err -3 bad handle";
const std::string kBadArgs = "err -1 bad arguments";

// Sleeps up to ms; false when the server is stopping.
bool pause(Controller& ctl, int ms) {
  // poll returns 0 on timeout, so a readable stopFd, or a poll error, counts as stopping.
  pollfd p{ctl.stopFd, POLLIN, 0};
  return poll(&p, 1, ms) == 0;
}

struct Request {
  std::vector<std::string> words;
  std::string rest;  // text after the fourth word (cmd type 5)
};

// Splits on single spaces into at most four words and keeps the rest verbatim, inner spaces
// included. For example, "cmd 5 273 5 my macro" gives the words cmd, 5, 273, 5 and the rest "my
// macro".
Request split(const std::string& line) {
  Request r;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    if (r.words.size() == 4) {
      r.rest = line.substr(i);
      break;
    }
    size_t j = line.find(' ', i);
    if (j == std::string::npos) j = line.size();
    r.words.push_back(line.substr(i, j - i));
    i = j;
  }
  return r;
}

// A handle counts as owned only if it parses in 1..32767 and is mapped to this connection, so
// connections cannot use each other's handles.
bool ownsHandle(Controller& ctl, int connection, const std::string& text) {
  long long h = 0;
  if (!parseLong(text, 1, 32767, &h)) return false;
  auto it = ctl.motion.handleOwner.find(static_cast<int>(h));
  return it != ctl.motion.handleOwner.end() && it->second == connection;
}

// The fault check comes before the mode check, so a set open fault answers even in the boot
// monitor. Fault code 0 imitates a success that returns handle 0.
std::string openHandle(Controller& ctl, int connection, const Request& r) {
  long long id = 0, mode = 0;
  if (r.words.size() != 3 || !parseLong(r.words[1], INT32_MIN, INT32_MAX, &id) ||
      !parseLong(r.words[2], INT32_MIN, INT32_MAX, &mode))
    return kBadArgs;
  if (ctl.faults.openRefuse) {
    if (ctl.faults.openCode == 0) return "ok 0";
    return err(static_cast<int>(ctl.faults.openCode), "open refused (fault 'open refuse' is set)");
  }
  if (ctl.state.mode != Mode::Firmware)
    return err(-2, "controller is in the boot monitor; start the firmware (g 80030000) first");
  if (ctl.motion.handleOwner.size() >= 1000)
    return err(-2, "too many open handles; close some first");
  int h = ctl.motion.nextHandle;
  while (ctl.motion.handleOwner.count(h)) h = h >= 32767 ? 1 : h + 1;
  ctl.motion.nextHandle = h >= 32767 ? 1 : h + 1;
  ctl.motion.handleOwner[h] = connection;
  return "ok " + std::to_string(h);
}

std::string zelcmd(Controller& ctl, const Request& r) {
  long long code = 0, type = 0;
  // Word 1 is the handle (already checked), word 2 the command code and word 3 the argument type.
  if (r.words.size() < 4 || !parseLong(r.words[2], 0, INT32_MAX, &code) ||
      !parseLong(r.words[3], 0, 255, &type))
    return kBadArgs;
  std::string arg;
  long long value = 0;
  if (type == 0) {
    arg = "-";
  } else if (type == 2) {
    // Accepts signed or unsigned 32-bit text and stores it as unsigned, so "-1" becomes
    // 4294967295.
    if (!parseLong(r.rest, INT32_MIN, UINT32_MAX, &value))
      return err(-1, "type 2 needs a 32-bit decimal argument");
    value = static_cast<long long>(static_cast<uint32_t>(value));
    arg = std::to_string(value);
  } else if (type == 5) {
    if (r.rest.empty()) return err(-1, "type 5 needs a text argument");
    arg = r.rest;
  } else {
    return err(-5, "argument type " + std::to_string(type) + " is not supported (0, 2 and 5 are)");
  }
  // Logged before the code-specific checks, so rejected model codes and missing macro files still
  // appear in cmdLog.
  ctl.cmdLog.push_back({nowMs(ctl), std::to_string(code) + " " + std::to_string(type) + " " + arg});
  ControllerState& st = ctl.state;
  if (code == 158 && type == 2) {
    if (value >= 1000 && value <= 1005) {
      st.configModel = static_cast<long>(value);
    } else if (value >= 10 && value <= 15) {
      st.fpgaModel = static_cast<long>(value);
    } else {
      return err(-6, "model code " + arg + " is unknown (1000-1005 config, 10-15 FPGA)");
    }
    addEvent(ctl, "model code " + arg);
  } else if (code == 279 && type == 5) {
    st.macroNamePending = arg;
  } else if (code == 273 && type == 5) {
    // The macro is recorded and announced before the file check, so an error reply still leaves it
    // in macrosRegistered.
    st.macrosRegistered.push_back(arg);
    addEvent(ctl, "macro registered " + arg);
    struct stat sb {};
    std::string path = ctl.root + "/home/user/" + arg;
    if (arg.find('/') != std::string::npos || stat(path.c_str(), &sb) != 0)
      return err(-6, "macro file " + arg + " is not in /home/user; upload it first");
  }
  return "ok";
}

// Requests that need the state lock and answer at once.
std::string immediate(Controller& ctl, int connection, const Request& r) {
  const std::vector<std::string>& w = r.words;
  const std::string& verb = w[0];
  int64_t now = nowMs(ctl);
  // Only cmd takes more than four words; any other verb with extra words is malformed.
  if (verb != "cmd" && !r.rest.empty()) return kBadArgs;
  if (verb == "open") return openHandle(ctl, connection, r);
  if (w.size() < 2 || !ownsHandle(ctl, connection, w[1])) return kBadHandle;
  if (verb == "close") {
    // atoi is reliable here because ownsHandle already validated the text.
    ctl.motion.handleOwner.erase(std::atoi(w[1].c_str()));
    return "ok";
  }
  if (verb == "cmd") return zelcmd(ctl, r);
  long long axisNumber = 0;
  if (w.size() < 3 || !parseLong(w[2], INT32_MIN, INT32_MAX, &axisNumber)) return kBadArgs;
  // Answered before the 1-8 range check, so an out-of-range axis gets the short configuration
  // record instead of an error.
  if (verb == "axiscfg") {
    std::string out = "ok";
    for (uint32_t word : axisConfiguration(static_cast<int>(axisNumber), ctl.faults))
      out += " " + std::to_string(word);
    return out;
  }
  if (axisNumber < 1 || axisNumber > kMotionAxes) return err(-4, "axis must be 1 to 8");
  Axis& axis = ctl.motion.axes[axisNumber];
  const AxisFaults& faults = ctl.faults.axis[axisNumber];
  if (verb == "getpos" && w.size() == 3) return "ok " + formatDouble(axisPosition(axis, now));
  if (verb == "getaux" && w.size() == 3) return "ok " + formatDouble(axisAux(axis, faults, now));
  if (verb == "status" && w.size() == 3)
    return "ok " + std::to_string(axisStatus(axis, faults, now));
  if (verb == "enable") {
    long long on = 0;
    if (w.size() != 4 || !parseLong(w[3], 0, 1, &on)) return kBadArgs;
    enableAxis(axis, on != 0, now);
    return "ok";
  }
  double value = 0;
  // setpos, setaux and moverel, and also any unknown verb, need exactly a handle, an axis and a
  // finite number.
  if (w.size() != 4 || !parseDouble(w[3], &value)) return kBadArgs;
  if (verb == "setpos") {
    setPosition(axis, value, now);
    return "ok";
  }
  if (verb == "setaux") {
    setAux(axis, value, now);
    return "ok";
  }
  if (verb == "moverel") {
    if (!axis.enabled) return err(-5, "axis " + w[2] + " is not enabled; send enable first");
    startMove(axis, faults, value, ctl.motion.unitsPerSecond, now);
    return "ok";
  }
  return kBadArgs;
}

// The state lock is taken only for the handle check and for each motion test, and it is released
// while sleeping so other connections keep working. The reply is "ok 1" once the axis stops and
// "ok 0" on timeout.
std::string atTarget(Controller& ctl, int connection, const Request& r) {
  double timeout = 0;
  long long axisNumber = 0;
  {
    std::lock_guard<std::mutex> lock(ctl.mu);
    if (r.words.size() < 2 || !ownsHandle(ctl, connection, r.words[1])) return kBadHandle;
  }
  if (r.words.size() != 4 || !parseLong(r.words[2], INT32_MIN, INT32_MAX, &axisNumber) ||
      !parseDouble(r.words[3], &timeout) || timeout < 0)
    return kBadArgs;
  if (axisNumber < 1 || axisNumber > kMotionAxes) return err(-4, "axis must be 1 to 8");
  timeout = std::min(timeout, kMaxAtTargetSeconds);
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(ctl.mu);
      if (!axisMoving(ctl.motion.axes[axisNumber], nowMs(ctl))) return "ok 1";
    }
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (waited >= timeout) return "ok 0";
    // Sleeps in slices of at most 10 ms, plus 1 so a slice is never zero. For example, with 3 ms
    // left the slice is 4 ms.
    int sliceMs = static_cast<int>(std::min(10.0, (timeout - waited) * 1000.0)) + 1;
    if (!pause(ctl, sliceMs)) return err(-7, "controller is shutting down");
  }
}

// Sleeps in slices of at most 100 ms without holding the lock, so a shutdown is noticed within one
// slice.
std::string waitRequest(Controller& ctl, int connection, const Request& r) {
  double seconds = 0;
  {
    std::lock_guard<std::mutex> lock(ctl.mu);
    if (r.words.size() < 2 || !ownsHandle(ctl, connection, r.words[1])) return kBadHandle;
  }
  if (r.words.size() != 3 || !parseDouble(r.words[2], &seconds) || seconds < 0) return kBadArgs;
  seconds = std::min(seconds, kMaxWaitSeconds);
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    end - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) return "ok";
    if (!pause(ctl, static_cast<int>(std::min<long long>(left, 100))))
      return err(-7, "controller is shutting down");
  }
}

void serveMotion(Controller& ctl, int fd) {
  // Each accepted connection gets a fresh number, which owns the handles it opens.
  int connection;
  {
    std::lock_guard<std::mutex> lock(ctl.mu);
    connection = ctl.motion.nextConnection++;
  }
  LineReader reader;
  reader.fd = fd;
  for (;;) {
    std::string line;
    // Lines are capped at 4096 bytes with a one-hour read timeout. A negative result ends the
    // connection; zero reads again.
    int rc = readLine(reader, &line, ctl.stopFd, 3600 * 1000, 4096);
    if (rc < 0) break;
    if (rc == 0) continue;
    if (!sendAll(fd, motionRequest(ctl, connection, line) + "\n")) break;
  }
  // Runs however the loop ends, so a dropped client leaves no handles behind.
  closeConnectionHandles(ctl, connection);
}

}  // namespace

std::string motionRequest(Controller& ctl, int connection, const std::string& request) {
  int64_t t = 0;
  {
    std::lock_guard<std::mutex> lock(ctl.mu);
    // The timestamp is taken on arrival, so attarget and wait entries are logged at their start
    // time.
    t = nowMs(ctl);
  }
  Request r = split(request);
  std::string reply;
  if (r.words.empty()) {
    reply = "err -1 unknown request";
  } else if (r.words[0] == "attarget") {
    reply = atTarget(ctl, connection, r);
  } else if (r.words[0] == "wait") {
    reply = waitRequest(ctl, connection, r);
  } else {
    static const char* const kKnown[] = {"open",   "close",  "axiscfg", "enable",
                                         "setpos", "setaux", "moverel", "getpos",
                                         "getaux", "status", "cmd"};
    bool known = false;
    for (const char* k : kKnown) known = known || r.words[0] == k;
    std::lock_guard<std::mutex> lock(ctl.mu);
    reply = known ? immediate(ctl, connection, r) : "err -1 unknown request";
  }
  std::lock_guard<std::mutex> lock(ctl.mu);
  ctl.callLog.push_back({t, request + " -> " + reply});
  // Keeps the newest 100000 entries by dropping the oldest one.
  if (ctl.callLog.size() > 100000) ctl.callLog.erase(ctl.callLog.begin());
  return reply;
}

void closeConnectionHandles(Controller& ctl, int connection) {
  std::lock_guard<std::mutex> lock(ctl.mu);
  for (auto it = ctl.motion.handleOwner.begin(); it != ctl.motion.handleOwner.end();) {
    if (it->second == connection) {
      it = ctl.motion.handleOwner.erase(it);
    } else {
      ++it;
    }
  }
}

bool startMotionServer(Controller& ctl, TcpService& service, in_addr host, uint16_t port,
                       std::string* error) {
  service.name = "motion";
  service.listenFd = listenTcp(host, port, &ctl.motionPort, error);
  if (service.listenFd < 0) {
    *error = "motion endpoint: " + *error;
    return false;
  }
  // Rejected connections receive a reply in the same "err <code> <message>" form as normal
  // replies.
  service.refusal = [](const std::string& reason) { return "err -1 " + reason + "\n"; };
  return startTcpService(ctl, service, serveMotion, error);
}

}  // namespace vctl
