// The Windows bench programs' side of the pty-far-end relay: a blocking
// loopback connection whose bytes go into the pseudo-terminal behind a COM
// port, and the clocks of the figures.
#pragma once

#include <winsock2.h>
#include <windows.h>

// A connected socket to 127.0.0.1:port, or INVALID_SOCKET.
inline SOCKET connectFarEnd(int port) {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  return s;
}

inline bool sendAll(SOCKET s, const char* bytes, int count) {
  while (count > 0) {
    const int sent = send(s, bytes, count, 0);
    if (sent <= 0) return false;
    bytes += sent;
    count -= sent;
  }
  return true;
}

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
