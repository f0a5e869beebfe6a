// Watches for a visible top-level window of a class, for the start-up
// figures of scripts/bench: prints "ready" once it runs, then, as soon as
// such a window is visible, "seen NS" with the system time in nanoseconds
// since 1970 (Wine takes it from the same clock as Linux's `date +%s%N`), and
// exits 0; "err" and exit 1 when none appears within the time.
//
//   window-watch.exe CLASS TIMEOUT_MS
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

unsigned long long unixNanoseconds() {
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  const unsigned long long ticks =
      (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  return (ticks - 116444736000000000ull) * 100;  // 100 ns ticks since 1601
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: window-watch CLASS TIMEOUT_MS\n");
    return 2;
  }
  const DWORD timeoutMs = static_cast<DWORD>(atoi(argv[2]));
  printf("ready\n");
  fflush(stdout);
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < timeoutMs) {
    HWND window = FindWindowA(argv[1], nullptr);
    if (window != nullptr && IsWindowVisible(window)) {
      printf("seen %llu\n", unixNanoseconds());
      fflush(stdout);
      return 0;
    }
    Sleep(1);
  }
  printf("err no visible window of class %s\n", argv[1]);
  return 1;
}
