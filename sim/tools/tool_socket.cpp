// Winsock helpers of the stand-in tools.
#include "tool_socket.h"

#include <ws2tcpip.h>

namespace tools {

namespace {

// Winsock ignores select's first argument. The socket is also watched for exceptions, where a
// failed non-blocking connect shows up, so that case returns Failed instead of waiting out the
// time-out. A time-out of 1500 ms becomes 1 s and 500000 microseconds.
WaitResult waitSocket(SOCKET s, bool read, DWORD timeoutMs) {
  fd_set set, errors;
  FD_ZERO(&set);
  FD_SET(s, &set);
  FD_ZERO(&errors);
  FD_SET(s, &errors);
  timeval timeout = {static_cast<long>(timeoutMs / 1000),
                     static_cast<long>((timeoutMs % 1000) * 1000)};
  int ready = select(0, read ? &set : nullptr, read ? nullptr : &set, &errors, &timeout);
  if (ready == 0) return WaitResult::TimedOut;
  if (ready < 0 || FD_ISSET(s, &errors)) return WaitResult::Failed;
  return WaitResult::Ready;
}

}  // namespace

bool startWinsock() {
  WSADATA data;
  return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

WaitResult waitReadable(SOCKET s, DWORD timeoutMs) { return waitSocket(s, true, timeoutMs); }
WaitResult waitWritable(SOCKET s, DWORD timeoutMs) { return waitSocket(s, false, timeoutMs); }

// The connect runs non-blocking so that waitWritable can bound it by timeoutMs. SO_ERROR then
// tells a completed connect from a refused one, and the socket is switched back to blocking before
// it is returned.
SOCKET connectTcp(uint32_t address, uint16_t port, DWORD timeoutMs, WaitResult* result,
                  int* error) {
  *error = 0;
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) {
    *error = WSAGetLastError();
    *result = WaitResult::Failed;
    return INVALID_SOCKET;
  }
  u_long nonBlocking = 1;
  ioctlsocket(s, FIONBIO, &nonBlocking);
  sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(address);
  if (connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 &&
      WSAGetLastError() != WSAEWOULDBLOCK) {
    *error = WSAGetLastError();
    *result = WaitResult::Failed;
    closesocket(s);
    return INVALID_SOCKET;
  }
  *result = waitWritable(s, timeoutMs);
  if (*result == WaitResult::Ready) {
    int soError = 0;
    int length = sizeof soError;
    getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &length);
    if (soError != 0) {
      *error = soError;
      *result = WaitResult::Failed;
    }
  } else if (*result == WaitResult::Failed) {
    int length = sizeof *error;
    // On Failed, the socket's pending error becomes *error.
    getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(error), &length);
  }
  if (*result != WaitResult::Ready) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  nonBlocking = 0;
  ioctlsocket(s, FIONBIO, &nonBlocking);
  return s;
}

WaitResult sendAll(SOCKET s, const char* bytes, size_t size, DWORD timeoutMs) {
  size_t sent = 0;
  while (sent < size) {
    WaitResult ready = waitWritable(s, timeoutMs);
    if (ready != WaitResult::Ready) return ready;
    // Each send is capped at 64 KiB and each chunk gets its own wait, so a 200000-byte buffer
    // takes at least four sends.
    size_t chunk = size - sent < 65536 ? size - sent : 65536;
    int n = send(s, bytes + sent, static_cast<int>(chunk), 0);
    if (n <= 0) return WaitResult::Failed;
    sent += static_cast<size_t>(n);
  }
  return WaitResult::Ready;
}

std::string dotted(uint32_t address) {
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 255) + "." +
         std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
}

}  // namespace tools
