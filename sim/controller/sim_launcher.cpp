// Child-process launcher for vyr-eth-sim, used by tests.
#include "sim_launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace vctl {

// VYR_ETH_SIM in the environment wins, then a path fixed at build time, then a bare name, which
// execv takes relative to the current folder since it does not search PATH.
std::string defaultSimExecutable() {
  if (const char* env = getenv("VYR_ETH_SIM")) return env;
#ifdef VYR_ETH_SIM_PATH
  return VYR_ETH_SIM_PATH;
#else
  return "vyr-eth-sim";
#endif
}

SimProcess::SimProcess(const SimLaunchOptions& options) {
  // mkdtemp replaces the XXXXXX in place, so pattern becomes the folder's path.
  char pattern[] = "/tmp/vyr-eth-sim-XXXXXX";
  if (!mkdtemp(pattern)) {
    errorText = "cannot create a temporary folder for the simulator";
    return;
  }
  tempDir = pattern;
  rootDir = tempDir + "/root";
  std::string readyPath = tempDir + "/ready";
  std::string logPath = tempDir + "/log";
  std::string exe = options.executable.empty() ? defaultSimExecutable() : options.executable;
  // Every port is 0 so parallel tests never collide; the real ports come back through the ready
  // file.
  std::vector<std::string> args = {
      exe, "--root",        rootDir, "--ready-file",   readyPath, "--tftp-port", "0", "--ftp-port",
      "0", "--motion-port", "0",     "--control-port", "0"};
  if (options.firmware) args.push_back("--firmware");
  if (!options.linkPath.empty()) {
    args.push_back("--link");
    args.push_back(options.linkPath);
  }
  args.insert(args.end(), options.extraArgs.begin(), options.extraArgs.end());
  std::vector<char*> argv;
  // argv points into the strings in args, so args must stay alive until execv.
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);

  pid = fork();
  if (pid == 0) {
    // In the child, stdout and stderr go to the log file that log() reads, and stdin comes from
    // /dev/null.
    int logFd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int nullFd = open("/dev/null", O_RDONLY);
    if (logFd >= 0) {
      dup2(logFd, 1);
      dup2(logFd, 2);
    }
    if (nullFd >= 0) dup2(nullFd, 0);
    sigset_t none;
    sigemptyset(&none);
    // The signal mask is inherited across exec; clearing it lets the SIGTERM from stop() reach the
    // simulator even if the test thread blocks signals.
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execv(exe.c_str(), argv.data());
    // Exit code 127 if execv fails, without running the parent's atexit handlers.
    _exit(127);
  }
  if (pid < 0) {
    errorText = "cannot start " + exe;
    return;
  }
  auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(options.readyTimeoutMs);
  // Polls every 10 ms until the ready file holds pid and control_port.
  while (!readReadyFile(readyPath, &ready)) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      // The child is already reaped, so pid is cleared and stop() sends no signal.
      pid = -1;
      errorText = exe + " ended before it was ready: " + log();
      return;
    }
    // On time-out pid stays set, so the destructor still stops the child.
    if (std::chrono::steady_clock::now() > deadline) {
      errorText =
          exe + " was not ready within " + std::to_string(options.readyTimeoutMs) + " ms: " + log();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::string error;
  // A connect failure is recorded in errorText, which makes running() false though the child still
  // runs.
  if (!connectControl(client, ready.host, static_cast<uint16_t>(ready.controlPort), &error))
    errorText = "cannot reach the control interface: " + error;
}

SimProcess::~SimProcess() {
  // The child is stopped before its sandbox is removed.
  stop();
  if (!tempDir.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(tempDir, ec);
  }
}

std::string SimProcess::log() const {
  std::ifstream in(tempDir + "/log");
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

ControlReply SimProcess::control(const std::string& request, int timeoutMs) {
  return controlCall(client, request, timeoutMs);
}

// The control connection is closed first, so the simulator is not left with an open client while
// it shuts down.
int SimProcess::stop(int timeoutMs) {
  disconnectControl(client);
  if (pid <= 0) return -1;
  kill(pid, SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int status = 0;
  for (;;) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    // waitpid failing or the deadline passing both end in SIGKILL and a blocking reap.
    if (r < 0 || std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      pid = -1;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid = -1;
  // A child ended by a signal also yields -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace vctl
