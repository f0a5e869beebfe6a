// The test's side of a serial line: a loopback TCP connection to the
// pty-far-end bench program, whose pseudo-terminal is the station's COM port.
#pragma once

#include <string>

class FarEnd {
 public:
  explicit FarEnd(int port);  // connects; connected() tells whether it worked
  ~FarEnd();
  bool connected() const { return socket_ != ~0u; }
  void send(const std::string& bytes);
  // Sends what the line takes within the time; false when it took nothing.
  bool trySend(const std::string& bytes, unsigned waitMs);
  // Everything that arrives within the time, at most `limit` bytes.
  std::string receive(unsigned waitMs, size_t limit = 65536);

 private:
  unsigned socket_ = ~0u;
};

// The loopback port of the far end set up for the Windows tests (from its
// ready file, named by the environment variable, VYR_FAR_END_READY unless
// another is given), or 0 when the bench has none.
int farEndPort(const char* readyVariable = "VYR_FAR_END_READY");
