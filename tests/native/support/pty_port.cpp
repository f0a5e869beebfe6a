// A raw pty port of the virtual controller's console, as a terminal opens it.
#include "pty_port.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

#include "deadline.h"
#include "net.h"

using deadline::Clock;
using deadline::msLeft;

namespace pty_port {

PtyPort::~PtyPort() { vctl::closeFd(fd); }

bool openPty(PtyPort& port, const std::string& path) {
  // O_NOCTTY keeps the pty from becoming the test process's controlling terminal.
  port.fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (port.fd < 0) return false;
  termios t{};
  tcgetattr(port.fd, &t);
  // Raw mode: no echo, no line editing and no CR/LF translation, so bytes pass as sent;
  // tcgetattr's result is not checked.
  cfmakeraw(&t);
  tcsetattr(port.fd, TCSANOW, &t);
  tcflush(port.fd, TCIFLUSH);  // drop the power-on banner
  return true;
}

bool writePty(PtyPort& port, const std::string& bytes) {
  // A short write counts as a failure; there is no retry.
  return write(port.fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

size_t readUntil(PtyPort& port, const std::string& needle, int timeoutMs, size_t from) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // The search starts at `from`, so passing a previous return value finds the next occurrence;
    // `received` only grows.
    size_t at = port.received.find(needle, from);
    if (at != std::string::npos) return at + needle.size();
    long long left = msLeft(deadline);
    if (left <= 0) return std::string::npos;
    pollfd p{port.fd, POLLIN, 0};
    // A poll time-out or error loops back to the deadline check.
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[4096];
    ssize_t n = read(port.fd, buf, sizeof buf);
    // Read errors are ignored and simply cause another wait.
    if (n > 0) port.received.append(buf, static_cast<size_t>(n));
  }
}

}  // namespace pty_port
