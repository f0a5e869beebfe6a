// Running a command line as a child process the way the station runs its
// transfer tools (no window, its output on a pipe), within a time.
#pragma once

#include <windows.h>

#include <string>

namespace child_run {

struct ChildRun {
  bool started = false;
  bool ended = false;  // within the time
  DWORD exitCode = 0;
  std::string output;  // stdout and stderr together
};
// Runs a command line as a child process without a window, like the
// station does, and waits at most timeoutMs (a child still running then is
// ended by its handle).
ChildRun runChild(const std::string& commandLine, DWORD timeoutMs);

}  // namespace child_run
