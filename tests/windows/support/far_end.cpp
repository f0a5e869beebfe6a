// Loopback connection to the pty-far-end bench program (see the header).
#include "support/far_end.h"

#include <winsock2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct WinsockStart {
  WinsockStart() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  }
};

}  // namespace

int farEndPort(const char* readyVariable) {
  const char* ready = getenv(readyVariable);
  if (ready == nullptr) return 0;
  FILE* file = fopen(ready, "r");
  if (file == nullptr) return 0;
  char line[512];
  int port = 0;
  while (fgets(line, sizeof line, file))
    if (strncmp(line, "port=", 5) == 0) port = atoi(line + 5);
  fclose(file);
  return port;
}

FarEnd::FarEnd(int port) {
  static WinsockStart started;
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    closesocket(s);
    return;
  }
  socket_ = static_cast<unsigned>(s);
}

FarEnd::~FarEnd() {
  if (connected()) closesocket(socket_);
}

void FarEnd::send(const std::string& bytes) {
  ::send(socket_, bytes.data(), static_cast<int>(bytes.size()), 0);
}

bool FarEnd::trySend(const std::string& bytes, unsigned waitMs) {
  fd_set writable;
  FD_ZERO(&writable);
  FD_SET(socket_, &writable);
  timeval timeout = {0, static_cast<long>(waitMs * 1000)};
  if (select(0, nullptr, &writable, nullptr, &timeout) <= 0) return false;
  u_long nonBlocking = 1;
  ioctlsocket(socket_, FIONBIO, &nonBlocking);
  const int sent = ::send(socket_, bytes.data(), static_cast<int>(bytes.size()), 0);
  nonBlocking = 0;
  ioctlsocket(socket_, FIONBIO, &nonBlocking);
  return sent > 0;
}

std::string FarEnd::receive(unsigned waitMs, size_t limit) {
  std::string received;
  const DWORD start = GetTickCount();
  while (received.size() < limit) {
    const DWORD elapsed = GetTickCount() - start;
    if (elapsed >= waitMs) break;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket_, &readable);
    timeval timeout = {0, static_cast<long>((waitMs - elapsed) * 1000)};
    if (select(0, &readable, nullptr, nullptr, &timeout) <= 0) break;
    char buffer[4096];
    int n = recv(socket_, buffer, static_cast<int>(sizeof buffer), 0);
    if (n <= 0) break;
    received.append(buffer, n);
  }
  return received;
}
