// What the serial far ends of the bench share: a raw pseudo-terminal with
// modem lines, linked where a Wine prefix's COM port points, a loopback
// listener, stop signals that end blocked calls, and writing a whole buffer.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "sim/modem_lines/modem_lines.h"

namespace pty_link {

inline volatile sig_atomic_t stopping = 0;

inline void onStopSignal(int) { stopping = 1; }

// SIGTERM and SIGINT set `stopping`; without SA_RESTART a signal also ends a
// blocked call. A client that went away is no SIGPIPE.
inline void catchStopSignals() {
  struct sigaction stop = {};
  stop.sa_handler = onStopSignal;
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGINT, &stop, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

inline bool writeAll(int fd, const char* data, ssize_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) return false;
    data += n;
    size -= n;
  }
  return true;
}

// A raw pseudo-terminal linked at `link`, its master non-blocking, with the
// modem lines of a live console published in `lines`. The slave is held
// open here so that the master never sees a hang-up while the station closes
// and reopens its port. False when any step fails.
inline bool openLinkedPty(const std::string& link, int& master, int& slave,
                          modem_lines::PortLines& lines, std::string* slavePath = nullptr) {
  master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return false;
  const std::string path = ptsname(master);
  if (slavePath) *slavePath = path;
  slave = open(path.c_str(), O_RDWR | O_NOCTTY);
  if (slave < 0) return false;
  termios raw;
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  std::string error;
  if (!lines.publish(path, modem_lines::kDefaultFarLines, &error)) {
    fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  unlink(link.c_str());
  return symlink(path.c_str(), link.c_str()) == 0;
}

// A TCP listener on 127.0.0.1:port (0: a free port) taking one client at a
// time; -1 when it cannot listen. `boundPort` gets the port it listens on.
inline int listenLoopback(int port, int* boundPort) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  if (listener < 0) return -1;
  int yes = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0) {
    close(listener);
    return -1;
  }
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  *boundPort = ntohs(address.sin_port);
  return listener;
}

}  // namespace pty_link
