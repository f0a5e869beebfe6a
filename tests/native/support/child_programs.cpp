// Child programs of the tests, ended by PID at a deadline.
#include "child_programs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "deadline.h"

using deadline::Clock;
using deadline::msLeft;

namespace child_programs {

vctl::SimLaunchOptions simOptions(bool firmware, const std::string& linkPath) {
  vctl::SimLaunchOptions o;
  o.firmware = firmware;
  o.linkPath = linkPath;
  return o;
}

RunResult runSim(const std::vector<std::string>& args, int timeoutMs) {
  // The simulator's path goes first, because runProgram executes argv[0] as a path.
  std::vector<std::string> all = {vctl::defaultSimExecutable()};
  all.insert(all.end(), args.begin(), args.end());
  return runProgram(all, timeoutMs);
}

RunResult runProgram(const std::vector<std::string>& args, int timeoutMs) {
  RunResult r;
  int pipeFds[2];
  // If no pipe can be made, nothing is started and the result keeps exit code -1 with no output.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return r;
  // A copy is taken because execv wants non-const char*; the pointers into it stay valid as long
  // as `all` is never resized.
  std::vector<std::string> all = args;
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // In the child, stdout and stderr both go into the pipe's write end; the O_CLOEXEC originals
    // close at exec, while the dup2 copies stay open.
    dup2(pipeFds[1], 1);
    dup2(pipeFds[1], 2);
    execv(argv[0], argv.data());
    // Reached only when exec fails; 127 is the exit code, and _exit skips the atexit handlers and
    // stdio buffers copied from the parent.
    _exit(127);
  }
  // The parent must drop its write end, or read would never see end of file.
  close(pipeFds[1]);
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    long long left = msLeft(deadline);
    pollfd p{pipeFds[0], POLLIN, 0};
    // A passed deadline, a poll time-out or a poll error kills the child; the output read so far
    // is kept.
    if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) {
      kill(pid, SIGKILL);  // our own child, by PID
      break;
    }
    char buf[4096];
    ssize_t n = read(pipeFds[0], buf, sizeof buf);
    // 0 means every writer has closed the pipe, normally because the child exited.
    if (n <= 0) break;
    r.output.append(buf, static_cast<size_t>(n));
  }
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal, including the kill above, reports -1.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

bool waitForEvent(vctl::SimProcess& sim, const std::string& needle, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Each pass asks again for the whole event list and searches every line for the needle as a
    // substring, 20 ms apart.
    for (const std::string& line : sim.control("events").lines)
      if (line.find(needle) != std::string::npos) return true;
    if (msLeft(deadline) <= 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace child_programs
