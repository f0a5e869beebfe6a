// Starts vyr-eth-sim as a child process for a test: a temporary sandbox,
// every port picked free, waits for the ready file, and stops the child by
// its PID when the object goes away (then removes the sandbox).
//
//   vctl::SimProcess sim({.firmware = true});
//   ASSERT_TRUE(sim.running()) << sim.error();
//   sim.control("fault axis 3 encoder off");
//   sim.info().pty, sim.info().motionPort, sim.sandbox() ...
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "control_client.h"
#include "ready_file.h"

namespace vctl {

struct SimLaunchOptions {
  bool firmware = false;  // start with the firmware running
  std::string linkPath;   // optional stable symlink to the pty
  std::vector<std::string> extraArgs;
  std::string executable;  // default: $VYR_ETH_SIM, else the built one
  int readyTimeoutMs = 10000;
};

struct SimProcess {
  explicit SimProcess(const SimLaunchOptions& options = SimLaunchOptions());
  ~SimProcess();
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  bool running() const { return pid > 0 && errorText.empty(); }
  const std::string& error() const { return errorText; }
  const ReadyInfo& info() const { return ready; }
  const std::string& sandbox() const { return rootDir; }
  std::string log() const;  // the child's stdout and stderr so far

  // One control request over a connection kept by this object.
  ControlReply control(const std::string& request, int timeoutMs = 70000);

  // SIGTERM, then waits up to timeoutMs (SIGKILL after that). Returns the
  // exit status (0 = clean), or -1 when it had to be killed.
  int stop(int timeoutMs = 5000);

  pid_t pid = -1;
  std::string tempDir;  // holds the sandbox, the ready file and the log
  std::string rootDir;
  std::string errorText;
  ReadyInfo ready;
  ControlClient client;
};

// The simulator executable tests should run.
std::string defaultSimExecutable();

}  // namespace vctl
