// The soak of the serial connection, shared by its end-to-end test and its
// figures' program: connect / stream at full speed / disconnect cycles of the
// real station against the virtual controller, and the controller vanishing
// while the station is connected, then coming back.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "sim_launcher.h"
#include "station_session.h"

namespace soak_cycles {

// The controller prints as fast as the pty takes it, on a control connection
// of its own, flood after flood, until stopped or the controller goes.
class FullSpeedStream {
 public:
  explicit FullSpeedStream(int controlPort);
  ~FullSpeedStream();
  void stop();
  unsigned long long bytesTaken() const { return taken_; }  // by the pty, in finished floods

 private:
  std::atomic<bool> stopping_{false};
  std::atomic<int> fd_{-1};
  std::atomic<unsigned long long> taken_{0};
  std::thread thread_;
};

// One driver request answered within the deadline. On a hang the station is
// killed (so the driver's pending call returns) and the reply says so.
struct TimedReply {
  std::string reply;
  double ms = 0;
  bool hung = false;
};
TimedReply driveWithin(station_session::StationSession& station, const std::string& request,
                       int deadlineMs);

// Posts a File menu command and waits for the window thread to have carried
// it out, which the command shows by the new title it sets. The title is
// asked with sent messages, which the window answers before a posted command
// but not while it carries one out: the driver asks the length first and then
// the text, so a reply holding the new title (even cut to the old length)
// was answered after the command had returned. `ms` is how long that took;
// `reply` the last title read ("ok " and the title), `done` whether it was
// the new one within the deadline.
struct CommandDone : TimedReply {
  bool done = false;
};
CommandDone menuCommandDone(station_session::StationSession& station, int commandId,
                            const std::string& newTitle, int deadlineMs);
extern const char kConnectedTitle[];    // "VYR-ETH - Connected"
extern const char kUnconnectedTitle[];  // "VYR-ETH - Unconnected"

// Connects or disconnects and waits for it to be done.
CommandDone connectStation(station_session::StationSession& station, int deadlineMs);
CommandDone disconnectStation(station_session::StationSession& station, int deadlineMs);

// User plus system seconds the process has used (from /proc), -1 when gone.
double cpuSeconds(pid_t pid);

// The wineserver serving the end-to-end prefix (whose calls the station's
// serial I/O makes), -1 when none is found.
pid_t e2eWineserver();

bool stationAlive(station_session::StationSession& station);

// Waits for the title, polling; true when it came within the time.
bool waitForTitle(station_session::StationSession& station, const std::string& title,
                  int timeoutMs);

// A controller on the link of the station's COM1 (after the first one went).
std::unique_ptr<vctl::SimProcess> controllerOnCom1();

// Whether the controller received `text` (its console log), polling.
bool controllerReceives(vctl::SimProcess& controller, const std::string& text, int timeoutMs);

}  // namespace soak_cycles
