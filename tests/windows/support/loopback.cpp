// Loopback TCP client, whole-buffer sends and a free port (see the header).
#include <winsock2.h>

#include "support/loopback.h"

#include <algorithm>
#include <climits>

namespace loopback {

namespace {

// The function-local static runs WSAStartup once, on the first call, with thread-safe
// initialisation. A failure is not reported; later socket calls fail instead.
void startWinsock() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
}

}  // namespace

Socket connectLoopback(int port) {
  startWinsock();
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return kNoSocket;
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  // The port and the address go in network byte order.
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    closesocket(s);
    return kNoSocket;
  }
  return s;
}

bool sendAll(Socket socket, const char* bytes, size_t count) {
  while (count > 0) {
    // Each send is capped at INT_MAX because send takes an int. The loop moves past partial sends
    // until every byte is gone, and a count of 0 returns true without sending anything.
    const int sent = send(socket, bytes, static_cast<int>(std::min<size_t>(count, INT_MAX)), 0);
    if (sent <= 0) return false;
    bytes += sent;
    count -= static_cast<size_t>(sent);
  }
  return true;
}

void closeConnection(Socket socket) {
  if (socket != kNoSocket) closesocket(socket);
}

int freeTcpPort() {
  startWinsock();
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port, and getsockname reads which one it chose. The
  // socket is closed at once, so the port is free only as of that moment.
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  int length = sizeof address;
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  closesocket(s);
  return ntohs(address.sin_port);
}

}  // namespace loopback
