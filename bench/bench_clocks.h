// The clocks of the Windows figures' programs: wall seconds on the
// performance counter and CPU seconds of the process or of one thread. (Their
// side of the pty-far-end relay is the tests' loopback client,
// tests/windows/support/loopback.h.)
#pragma once

#include <windows.h>

namespace bench_clocks {

// Seconds on the performance counter.
inline double nowSeconds() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

inline double fileTimeSeconds(const FILETIME& time) {
  return static_cast<double>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) |
                             time.dwLowDateTime) /
         1e7;
}

// User plus kernel seconds of this process, or of one thread.
inline double processCpuSeconds() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  return fileTimeSeconds(kernel) + fileTimeSeconds(user);
}
inline double threadCpuSeconds(HANDLE thread) {
  FILETIME created, exited, kernel, user;
  if (!GetThreadTimes(thread, &created, &exited, &kernel, &user)) return 0;
  return fileTimeSeconds(kernel) + fileTimeSeconds(user);
}

}  // namespace bench_clocks
