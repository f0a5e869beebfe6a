// Loopback-only socket helpers shared by the virtual controller's servers
// and by its test clients: address checks, listening sockets, line I/O
// with time-outs.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <string>

namespace vctl {

// True for a dotted IPv4 address inside 127.0.0.0/8; fills *addr.
bool parseLoopbackAddress(const std::string& text, in_addr* addr);

// Socket address for host:port; host must be loopback (checked by caller).
sockaddr_in makeAddress(in_addr host, uint16_t port);

// Listening TCP socket on host:port (port 0 = any free port). Returns the
// fd or -1 with *error set. *boundPort receives the actual port.
int listenTcp(in_addr host, uint16_t port, uint16_t* boundPort, std::string* error);

// UDP socket bound to host:port (0 = any free port); -1 and *error on failure.
int bindUdp(in_addr host, uint16_t port, uint16_t* boundPort, std::string* error);

// TCP connection to a loopback host:port within timeoutMs; -1 and *error on failure.
int connectTcp(const std::string& host, uint16_t port, int timeoutMs, std::string* error);

// Port a socket is bound to (0 on failure).
uint16_t boundPortOf(int fd);

// Waits until fd is readable or stopFd (if >= 0) becomes readable.
// Returns 1 readable, 0 time-out, -1 stop or error.
int waitReadable(int fd, int stopFd, int timeoutMs);

// Sends all bytes (MSG_NOSIGNAL); false when the peer has gone.
bool sendAll(int fd, const std::string& bytes);

// Buffered line reader over a socket.
struct LineReader {
  int fd = -1;
  std::string buffer;
  bool closed = false;
};

// Reads one line (without its "\n" and a trailing "\r"). Returns 1 with a
// line, 0 on time-out, -1 when the peer closed, stopFd fired, or the line
// grew past maxLength.
int readLine(LineReader& reader, std::string* line, int stopFd, int timeoutMs,
             size_t maxLength = 65536);

// Closes fd if open and sets it to -1.
void closeFd(int& fd);

}  // namespace vctl
