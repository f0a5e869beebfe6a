// Loopback-only socket helpers: every server of the virtual controller binds
// through here, so nothing can listen on or send to a non-loopback address.
#include "net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace vctl {

bool parseLoopbackAddress(const std::string& text, in_addr* addr) {
  in_addr parsed{};
  if (inet_pton(AF_INET, text.c_str(), &parsed) != 1) return false;
  // s_addr is in network order; after ntohl the top eight bits are the first octet.
  if ((ntohl(parsed.s_addr) >> 24) != 127) return false;
  if (addr) *addr = parsed;
  return true;
}

sockaddr_in makeAddress(in_addr host, uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr = host;
  sa.sin_port = htons(port);
  return sa;
}

// Used after binding port 0 to learn which port the kernel chose; if getsockname fails the result
// is 0, which callers cannot tell apart from an unbound socket.
uint16_t boundPortOf(int fd) {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
  return ntohs(sa.sin_port);
}

namespace {

// Shared by listenTcp and bindUdp: refuses a non-loopback host, opens a close-on-exec socket,
// binds it, and for TCP also listens; each failure closes what was opened and returns -1 with a
// one-line message in *error.
int bindSocket(int type, in_addr host, uint16_t port, uint16_t* boundPort, std::string* error) {
  char text[INET_ADDRSTRLEN] = "";
  // The address text is used only in the error messages below.
  inet_ntop(AF_INET, &host, text, sizeof text);
  if ((ntohl(host.s_addr) >> 24) != 127) {
    *error = std::string("refusing to bind ") + text + ": only 127.0.0.0/8 is allowed";
    return -1;
  }
  int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = std::string("socket() failed: ") + strerror(errno);
    return -1;
  }
  int one = 1;
  // Lets a TCP server bind its port again straight after a restart while old connections linger in
  // TIME_WAIT; a failure of this call is not treated as fatal.
  if (type == SOCK_STREAM) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in sa = makeAddress(host, port);
  if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    *error = std::string("cannot bind ") + text + ":" + std::to_string(port) + ": " +
             strerror(errno) + " (choose another port, or 0 for any free one)";
    close(fd);
    return -1;
  }
  // Backlog of 16 pending connections; UDP sockets skip listen.
  if (type == SOCK_STREAM && listen(fd, 16) != 0) {
    *error = std::string("listen() failed: ") + strerror(errno);
    close(fd);
    return -1;
  }
  // With port 0 this reports the port the kernel picked.
  if (boundPort) *boundPort = boundPortOf(fd);
  return fd;
}

}  // namespace

int listenTcp(in_addr host, uint16_t port, uint16_t* boundPort, std::string* error) {
  return bindSocket(SOCK_STREAM, host, port, boundPort, error);
}

int bindUdp(in_addr host, uint16_t port, uint16_t* boundPort, std::string* error) {
  return bindSocket(SOCK_DGRAM, host, port, boundPort, error);
}

// The host string is checked here rather than by the caller, so a client cannot reach past
// loopback either.
int connectTcp(const std::string& host, uint16_t port, int timeoutMs, std::string* error) {
  in_addr addr{};
  if (!parseLoopbackAddress(host, &addr)) {
    *error = "refusing to connect to " + host + ": only 127.0.0.0/8 is allowed";
    return -1;
  }
  // Opened non-blocking so the connect can be bounded by timeoutMs through poll instead of the
  // kernel's own connect time-out.
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    *error = std::string("socket() failed: ") + strerror(errno);
    return -1;
  }
  sockaddr_in sa = makeAddress(addr, port);
  int rc = connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  // A non-blocking connect normally reports EINPROGRESS; writability then marks completion, and
  // SO_ERROR tells success from refusal.
  if (rc != 0 && errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    rc = poll(&p, 1, timeoutMs);
    int soError = 0;
    socklen_t len = sizeof soError;
    if (rc == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) == 0 && soError == 0) {
      rc = 0;
    } else {
      // errno is set for the message below: ETIMEDOUT when poll ran out, else the socket's own
      // error, else whatever poll left.
      errno = rc == 0 ? ETIMEDOUT : (soError ? soError : errno);
      rc = -1;
    }
  }
  if (rc != 0) {
    *error = "cannot connect to " + host + ":" + std::to_string(port) + ": " + strerror(errno);
    close(fd);
    return -1;
  }
  // Back to blocking mode, since callers read and write the returned fd with plain calls.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// With stopFd below 0 only fd is polled; a readable stopFd lets another thread cut the wait short.
int waitReadable(int fd, int stopFd, int timeoutMs) {
  pollfd p[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
  int n = stopFd >= 0 ? 2 : 1;
  for (;;) {
    int rc = poll(p, n, timeoutMs);
    // A signal interrupts poll; the wait then restarts with the same timeoutMs.
    if (rc < 0 && errno == EINTR) continue;
    if (rc < 0) return -1;
    if (rc == 0) return 0;
    // When both fds are ready the stop fd wins and -1 is returned.
    if (n == 2 && p[1].revents) return -1;
    return 1;
  }
}

bool sendAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE; send
    // may take only part of the data, so the loop advances by what it took.
    ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    // A zero return is treated like an error, as the peer is taken to be gone.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The timeout covers the whole call, across as many recv calls as needed, through one fixed
// deadline. Example: buffer "ab\r\ncd" yields line "ab" and leaves "cd" for the next call.
int readLine(LineReader& reader, std::string* line, int stopFd, int timeoutMs, size_t maxLength) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    size_t nl = reader.buffer.find('\n');
    if (nl != std::string::npos) {
      *line = reader.buffer.substr(0, nl);
      reader.buffer.erase(0, nl + 1);
      if (!line->empty() && line->back() == '\r') line->pop_back();
      return 1;
    }
    // Lines already buffered are still handed out after the peer closed; -1 comes only once no
    // complete line is left, or when more than maxLength bytes pile up without a newline.
    if (reader.buffer.size() > maxLength || reader.closed) return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) return 0;
    int rc = waitReadable(reader.fd, stopFd, static_cast<int>(left));
    if (rc <= 0) return rc;
    char chunk[4096];
    ssize_t n = recv(reader.fd, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    // End of stream or a receive error only marks the reader closed; the loop then drains the
    // buffer through the checks above.
    if (n <= 0) {
      reader.closed = true;
      continue;
    }
    reader.buffer.append(chunk, static_cast<size_t>(n));
  }
}

// Calling it again on the same variable does nothing, since fd is left at -1.
void closeFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace vctl
