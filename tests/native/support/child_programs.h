// Child programs of the tests: vyr-eth-sim and the tools run with arguments, their output captured,
// ended by PID at a deadline; and the controller's events awaited.
#pragma once

#include <string>
#include <vector>

#include "sim_launcher.h"

namespace child_programs {

// Launch options: firmware running or not, optional pty symlink.
vctl::SimLaunchOptions simOptions(bool firmware, const std::string& linkPath = "");

struct RunResult {
  int exitCode = -1;
  std::string output;  // stdout and stderr
};
// Runs a program (argv[0] a path) and waits, killing it after timeoutMs.
RunResult runProgram(const std::vector<std::string>& argv, int timeoutMs = 5000);
// Runs the simulator with args and waits (killing it after timeoutMs).
RunResult runSim(const std::vector<std::string>& args, int timeoutMs = 5000);

// Asks the control interface for `events` until one holds `needle`, or the
// time-out passes.
bool waitForEvent(vctl::SimProcess& sim, const std::string& needle, int timeoutMs = 10000);

}  // namespace child_programs
