// Child processes with their output, within a time (see the header).
#include "support/child_run.h"

#include <vector>

namespace child_run {

ChildRun runChild(const std::string& commandLine, DWORD timeoutMs) {
  ChildRun run;
  // An inheritable pipe lets the child take the write end as its stdout and stderr.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return run;
  // The read end is kept out of the child, so only this process reads the pipe.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION process = {};
  // CreateProcessA may write into its command line, so it gets a writable copy ending in a NUL.
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  run.started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                               nullptr, nullptr, &startup, &process) != 0;
  // The parent's write end is closed whether or not the child started; a started child holds its
  // own copy.
  CloseHandle(writeEnd);
  if (!run.started) {
    CloseHandle(readEnd);
    return run;
  }
  const DWORD start = GetTickCount();
  for (;;) {
    DWORD available = 0;
    // PeekNamedPipe tells how much is waiting, so ReadFile never blocks; draining while the child
    // runs keeps it from stalling on a full pipe.
    while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
      char buffer[4096];
      DWORD got = 0;
      if (!ReadFile(readEnd, buffer, available < sizeof buffer ? available : sizeof buffer, &got,
                    nullptr) ||
          got == 0)
        break;
      run.output.append(buffer, got);
    }
    // Each pass waits at most 20 ms for the child, so output is read and the timeout checked at
    // least that often.
    if (WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0) {
      run.ended = true;
      break;
    }
    // Unsigned subtraction keeps the timeout right across a GetTickCount wraparound.
    if (GetTickCount() - start >= timeoutMs) break;
  }
  if (run.ended) {
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    char buffer[4096];
    DWORD got = 0;
    DWORD available = 0;
    // Output written just before the child ended can still be in the pipe and is read here.
    while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0 &&
           ReadFile(readEnd, buffer, available < sizeof buffer ? available : sizeof buffer, &got,
                    nullptr) &&
           got > 0)
      run.output.append(buffer, got);
  } else {
    // On timeout ended stays false and exitCode 0; the child is ended with code 99 and given up to
    // 5000 ms to go.
    TerminateProcess(process.hProcess, 99);  // our own child, by its handle
    WaitForSingleObject(process.hProcess, 5000);
  }
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  CloseHandle(readEnd);
  return run;
}

}  // namespace child_run
