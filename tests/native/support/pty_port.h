// A raw pty port of the virtual controller's console, as a terminal opens it.
#pragma once

#include <cstddef>
#include <string>

namespace pty_port {

struct PtyPort {
  int fd = -1;
  std::string received;
  ~PtyPort();
};
bool openPty(PtyPort& port, const std::string& path);
bool writePty(PtyPort& port, const std::string& bytes);
// Reads until `needle` appears in port.received (after `from`) or the
// time-out passes; returns the position after the needle or npos.
size_t readUntil(PtyPort& port, const std::string& needle, int timeoutMs = 5000, size_t from = 0);

}  // namespace pty_port
