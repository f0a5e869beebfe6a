// The soak of the serial connection (see the header).
#include "soak_cycles.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "control_client.h"

namespace {

using Clock = std::chrono::steady_clock;

// Fractional milliseconds on the steady clock, so changes to the wall clock cannot shorten or
// stretch a deadline.
double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

namespace soak_cycles {

using station_session::StationSession;

FullSpeedStream::FullSpeedStream(int controlPort) {
  // The thread has its own control client and sends floods of 16384 bytes until stop() is called
  // or the controller goes. If the connection fails, the thread ends with nothing taken.
  thread_ = std::thread([this, controlPort] {
    vctl::ControlClient client;
    std::string error;
    if (!vctl::connectControl(client, "127.0.0.1", static_cast<uint16_t>(controlPort), &error))
      return;
    // fd_ is published so that stop() can shut the socket down and break a controlCall that could
    // otherwise block for up to 120 s.
    fd_ = client.reader.fd;
    while (!stopping_) {
      // The flood replies when the pty has taken it all, or after its own
      // time-out with what was taken ("err only N of ...").
      const vctl::ControlReply reply = vctl::controlCall(client, "flood 16384", 120000);
      unsigned long long bytes = 0;
      // The status is either a byte count or "only N of ..."; the count is read in both cases. For
      // example, "only 900 of 16384" adds 900.
      std::istringstream(reply.status.rfind("only ", 0) == 0 ? reply.status.substr(5)
                                                             : reply.status) >>
          bytes;
      taken_ += bytes;
      // A failed reply that is not a partial flood ends the loop.
      if (!reply.ok && reply.status.rfind("only ", 0) != 0) break;  // the controller went
    }
    fd_ = -1;
  });
}

FullSpeedStream::~FullSpeedStream() { stop(); }

void FullSpeedStream::stop() {
  // stopping_ is set first so the loop starts no new flood; the shutdown unblocks the current one,
  // and then the thread is joined.
  stopping_ = true;
  const int fd = fd_;
  if (fd >= 0) shutdown(fd, SHUT_RDWR);
  if (thread_.joinable()) thread_.join();
}

TimedReply driveWithin(StationSession& station, const std::string& request, int deadlineMs) {
  TimedReply result;
  const auto start = Clock::now();
  // The drive runs on another thread so that a hang can be timed. The request is copied into the
  // lambda, while the station is captured by reference.
  std::future<std::string> reply =
      std::async(std::launch::async, [&station, request] { return station.drive(request); });
  if (reply.wait_for(std::chrono::milliseconds(deadlineMs)) == std::future_status::timeout) {
    result.hung = true;
    result.ms = msSince(start);
    // The driver waits on the station's window: end the station so that the
    // driver's call, and this request, return.
    kill(station.stationPid(), SIGKILL);
    result.reply = "err the station did not answer within " + std::to_string(deadlineMs) +
                   " ms (killed); " + reply.get();
    return result;
  }
  result.reply = reply.get();
  result.ms = msSince(start);
  return result;
}

const char kConnectedTitle[] = "VYR-ETH - Connected";
const char kUnconnectedTitle[] = "VYR-ETH - Unconnected";

CommandDone menuCommandDone(StationSession& station, int commandId, const std::string& newTitle,
                            int deadlineMs) {
  const auto start = Clock::now();
  CommandDone result;
  station.command(commandId);
  for (;;) {
    // Each title poll gets only the time that is left, so the whole command stays within
    // deadlineMs. For example, a 10000 ms deadline with 3200 ms spent gives 6800 ms.
    const int left = deadlineMs - static_cast<int>(msSince(start));
    if (left <= 0) break;
    const TimedReply title = driveWithin(station, "title", left);
    result.reply = title.reply;
    result.hung = title.hung;
    if (title.hung) break;
    // done is set only when the title matches. A hang ends the loop early, and running out of time
    // leaves done false with the last reply.
    if (title.reply == "ok " + newTitle) {
      result.done = true;
      break;
    }
  }
  result.ms = msSince(start);
  return result;
}

CommandDone connectStation(StationSession& station, int deadlineMs) {
  return menuCommandDone(station, station_ids::kConnect, kConnectedTitle, deadlineMs);
}

CommandDone disconnectStation(StationSession& station, int deadlineMs) {
  return menuCommandDone(station, station_ids::kDisconnect, kUnconnectedTitle, deadlineMs);
}

double cpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  // Gives -1 when the stat line cannot be read.
  if (!std::getline(in, stat)) return -1;
  // Fields after the command name in parentheses: state is field 3, utime 14, stime 15.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  unsigned long long user = 0, system = 0;
  for (int number = 3; fields >> field; ++number) {
    if (number == 14) user = std::stoull(field);
    if (number == 15) {
      system = std::stoull(field);
      break;
    }
  }
  // The user and system clock ticks divided by ticks per second give seconds.
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

pid_t e2eWineserver() {
  namespace fs = std::filesystem;
  // Finds the wineserver whose environment holds this prefix; -1 if none does.
  const std::string wanted = "WINEPREFIX=" + station_session::e2ePrefix();
  std::error_code ignored;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", ignored)) {
    const std::string name = entry.path().filename().string();
    // Only entries with numeric names are processes.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // Errors are ignored: an unreadable link gives an empty name, which fails the wineserver test
    // and is skipped.
    const std::string exe = fs::read_symlink(entry.path() / "exe", ignored).filename().string();
    if (exe.rfind("wineserver", 0) != 0) continue;
    std::ifstream in(entry.path() / "environ", std::ios::binary);
    for (std::string variable; std::getline(in, variable, '\0');)
      if (variable == wanted) return static_cast<pid_t>(std::stol(name));
  }
  return -1;
}

// waitForExit reaps a station that has ended (and says -1 for one ended by a
// signal too); a reaped process no longer takes signals.
bool stationAlive(StationSession& station) {
  // Signal 0 only checks that the process still exists.
  return station.waitForExit(0) == -1 && kill(station.stationPid(), 0) == 0;
}

bool waitForTitle(StationSession& station, const std::string& title, int timeoutMs) {
  const auto start = Clock::now();
  // The title is checked at least once, even with a time-out of 0.
  do {
    if (station.drive("title") == "ok " + title) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (msSince(start) < timeoutMs);
  return false;
}

std::unique_ptr<vctl::SimProcess> controllerOnCom1() {
  vctl::SimLaunchOptions options;
  // The new controller links its port at ports/com1, next to the Wine prefix.
  options.linkPath =
      std::filesystem::path(station_session::e2ePrefix()).parent_path().string() + "/ports/com1";
  return std::make_unique<vctl::SimProcess>(options);
}

bool controllerReceives(vctl::SimProcess& controller, const std::string& text, int timeoutMs) {
  const auto start = Clock::now();
  do {
    const std::string got =
        vctl::consoleBytes(vctl::parseConsoleLog(controller.control("rx").lines));
    if (got.find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (msSince(start) < timeoutMs);
  return false;
}

}  // namespace soak_cycles
