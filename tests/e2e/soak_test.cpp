// The serial connection under a short soak: connect / stream at full speed /
// disconnect cycles while the controller prints as fast as the pty takes it,
// then the controller vanishing while the station is connected. The station
// must carry out every command within its deadline, stay alive, and connect
// again to the controller once it is back, with typed bytes arriving.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "soak_cycles.h"

namespace {

using soak_cycles::CommandDone;
using soak_cycles::connectStation;
using soak_cycles::controllerOnCom1;
using soak_cycles::controllerReceives;
using soak_cycles::disconnectStation;
using soak_cycles::driveWithin;
using soak_cycles::FullSpeedStream;
using soak_cycles::kConnectedTitle;
using soak_cycles::stationAlive;
using soak_cycles::TimedReply;
using station_session::StationSession;

constexpr int kCycles = 20;
constexpr int kDeadlineMs = 10000;  // far beyond any connect or disconnect; only a hang reaches it

TEST(SerialSoak, CyclesAtFullSpeedAndAVanishedControllerLeaveAWorkingStation) {
  StationSession station;
  ASSERT_TRUE(station.started()) << station.error();
  {
    FullSpeedStream stream(station.controller().info().controlPort);
    for (int cycle = 0; cycle < kCycles; ++cycle) {
      SCOPED_TRACE("cycle " + std::to_string(cycle));
      const CommandDone connected = connectStation(station, kDeadlineMs);
      ASSERT_TRUE(connected.done) << "connect: " << connected.reply;
      // The controller's bytes pour in while connected.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const CommandDone disconnected = disconnectStation(station, kDeadlineMs);
      ASSERT_TRUE(disconnected.done) << "disconnect hung: " << disconnected.reply;
      ASSERT_TRUE(stationAlive(station));
    }
    stream.stop();
    EXPECT_GT(stream.bytesTaken(), 0u) << "the controller's stream never flowed";
  }

  // The controller goes while the station is connected and streaming.
  ASSERT_TRUE(connectStation(station, kDeadlineMs).done);
  {
    FullSpeedStream stream(station.controller().info().controlPort);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    station.controller().stop();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the station on a dead line
  ASSERT_TRUE(stationAlive(station));
  const TimedReply answered = driveWithin(station, "title", kDeadlineMs);
  ASSERT_FALSE(answered.hung) << "the window stopped answering: " << answered.reply;
  EXPECT_EQ(answered.reply, std::string("ok ") + kConnectedTitle);
  const CommandDone disconnected = disconnectStation(station, kDeadlineMs);
  ASSERT_TRUE(disconnected.done) << "disconnect from a vanished controller hung: "
                                 << disconnected.reply;

  // It comes back: connecting works again and typed bytes arrive.
  std::unique_ptr<vctl::SimProcess> back = controllerOnCom1();
  ASSERT_TRUE(back->running()) << back->error();
  const CommandDone reconnected = connectStation(station, kDeadlineMs);
  ASSERT_TRUE(reconnected.done) << "reconnect: " << reconnected.reply;
  back->control("rx clear");
  station.drive("type soak\\r");
  EXPECT_TRUE(controllerReceives(*back, "soak\r", 5000)) << "typed bytes did not arrive";
  EXPECT_TRUE(stationAlive(station));
  EXPECT_TRUE(disconnectStation(station, kDeadlineMs).done);
}

}  // namespace
