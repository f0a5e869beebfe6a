// Loopback TCP for the Windows tests and the figures' programs (bench/): a
// blocking client connection to 127.0.0.1, sending a whole buffer on it, and
// a port nobody listens on. Winsock is started on first use.
#pragma once

#include <cstddef>
#include <cstdint>

namespace loopback {

// A Winsock SOCKET (UINT_PTR), named here without winsock2.h, which must come
// before windows.h wherever it is included.
using Socket = uintptr_t;
constexpr Socket kNoSocket = ~Socket{0};  // INVALID_SOCKET

// A blocking connection to 127.0.0.1:port, or kNoSocket.
Socket connectLoopback(int port);
// Sends all `count` bytes; false when the connection refused some.
bool sendAll(Socket socket, const char* bytes, size_t count);
// Closes a connection (kNoSocket is left alone).
void closeConnection(Socket socket);
// A loopback TCP port nobody listens on (bound, read, released).
int freeTcpPort();

}  // namespace loopback
