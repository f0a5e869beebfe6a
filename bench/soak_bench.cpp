// The soak's figures for scripts/bench (not a test): the real station under
// Wine against the virtual controller, CYCLES connect / stream at full speed /
// disconnect cycles; then the station connected and idle (its reader's wait
// pending, as on a PC), and the controller vanishing while the station is
// connected, as a pulled adapter: the CPU the station and its wineserver use
// in each, how long disconnect then takes, and the reconnect once the
// controller is back.
//
//   station-soak-bench [CYCLES [SECONDS]]
//
// SECONDS is how long the idle and the vanished line are each measured.
// Prints "key=value" lines; exit 0 when every figure was taken (also when a
// figure is poor), 1 when the station hung, died or could not reconnect.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "soak_cycles.h"

namespace {

using station_session::StationSession;
using soak_cycles::FullSpeedStream;
using soak_cycles::CommandDone;
using soak_cycles::connectStation;
using soak_cycles::disconnectStation;
using soak_cycles::cpuSeconds;
using soak_cycles::e2eWineserver;
using soak_cycles::stationAlive;
using soak_cycles::controllerOnCom1;
using soak_cycles::controllerReceives;

constexpr int kDeadlineMs = 30000;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

int fail(const std::string& what) {
  printf("error=%s\n", what.c_str());
  return 1;
}

// The share of a core the station and the wineserver (when found) used over
// `seconds`; the station's is negative when it died meanwhile.
struct CpuShare {
  double station = -1, wineserver = -1;
};

CpuShare cpuShareOver(pid_t station, pid_t server, double seconds) {
  const double stationBefore = cpuSeconds(station);
  const double serverBefore = server > 0 ? cpuSeconds(server) : -1;
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double stationAfter = cpuSeconds(station);
  const double serverAfter = server > 0 ? cpuSeconds(server) : -1;
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  CpuShare share;
  if (stationBefore >= 0 && stationAfter >= 0)
    share.station = (stationAfter - stationBefore) / wall;
  if (serverBefore >= 0 && serverAfter >= 0) share.wineserver = (serverAfter - serverBefore) / wall;
  return share;
}

void printShare(const char* name, const CpuShare& share) {
  printf("%s_cpu_cores=%.4f\n", name, share.station);
  if (share.wineserver >= 0) printf("%s_wineserver_cpu_cores=%.4f\n", name, share.wineserver);
}

}  // namespace

int main(int argc, char** argv) {
  const int cycles = argc > 1 ? atoi(argv[1]) : 200;
  const double goneSeconds = argc > 2 ? atof(argv[2]) : 3.0;
  StationSession station;
  if (!station.started()) return fail(station.error());

  std::vector<double> connects, disconnects;
  unsigned long long streamed = 0;
  const auto soakStart = std::chrono::steady_clock::now();
  {
    FullSpeedStream stream(station.controller().info().controlPort);
    for (int cycle = 0; cycle < cycles; ++cycle) {
      const CommandDone connected = connectStation(station, kDeadlineMs);
      if (!connected.done)
        return fail("cycle " + std::to_string(cycle) + ": connect: " + connected.reply);
      connects.push_back(connected.ms);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const CommandDone disconnected = disconnectStation(station, kDeadlineMs);
      if (!disconnected.done)
        return fail("cycle " + std::to_string(cycle) + ": disconnect: " + disconnected.reply);
      disconnects.push_back(disconnected.ms);
      if (!stationAlive(station))
        return fail("cycle " + std::to_string(cycle) + ": the station died");
    }
    stream.stop();
    streamed = stream.bytesTaken();
  }
  const double soakSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - soakStart).count();
  printf("cycles=%d\nsoak_seconds=%.1f\nstreamed_bytes=%llu\n", cycles, soakSeconds, streamed);
  printf("connect_median_ms=%.1f\nconnect_max_ms=%.1f\n", median(connects),
         *std::max_element(connects.begin(), connects.end()));
  printf("disconnect_median_ms=%.1f\ndisconnect_max_ms=%.1f\n", median(disconnects),
         *std::max_element(disconnects.begin(), disconnects.end()));

  // Connected and idle: nothing arrives, so the reader's wait pends until a
  // byte comes, as on a PC. The controller's view of the modem lines says
  // whether the station's Wine has them (DTR raised at connect).
  const pid_t server = e2eWineserver();
  if (!connectStation(station, kDeadlineMs).done) return fail("connect before the idle line");
  const vctl::ControlReply lines = station.controller().control("modem");
  printf("idle_modem_lines=%s\n", lines.ok ? lines.status.c_str() : "unknown");
  // The connect's line feed and the monitor's answer have long crossed by then.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const CpuShare idle = cpuShareOver(station.stationPid(), server, goneSeconds);
  if (idle.station < 0) return fail("the station died on the idle line");
  printShare("idle", idle);

  // The controller goes while the station is connected and streaming: the
  // adapter is pulled (its modem calls fail, the pty is closed).
  {
    FullSpeedStream stream(station.controller().info().controlPort);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    station.controller().stop();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const CpuShare gone = cpuShareOver(station.stationPid(), server, goneSeconds);
  if (gone.station < 0) return fail("the station died when the controller vanished");
  printShare("gone", gone);

  const CommandDone disconnected = disconnectStation(station, kDeadlineMs);
  if (!disconnected.done)
    return fail("disconnect from the vanished controller: " + disconnected.reply);
  printf("gone_disconnect_ms=%.1f\n", disconnected.ms);

  std::unique_ptr<vctl::SimProcess> back = controllerOnCom1();
  if (!back->running()) return fail("the controller did not come back: " + back->error());
  const CommandDone reconnected = connectStation(station, kDeadlineMs);
  if (!reconnected.done) return fail("reconnect: " + reconnected.reply);
  printf("reconnect_ms=%.1f\n", reconnected.ms);
  back->control("rx clear");
  station.drive("type soak\\r");
  if (!controllerReceives(*back, "soak\r", 10000))
    return fail("typed bytes did not arrive after the reconnect");
  printf("typed_bytes_arrive=yes\n");
  disconnectStation(station, kDeadlineMs);
  printf("station_alive=%s\n", stationAlive(station) ? "yes" : "no");
  return 0;
}
