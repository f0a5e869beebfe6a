// The test's side of a serial line: a loopback TCP connection to the
// pty-far-end fixture, whose pseudo-terminal is the station's COM port, and
// the far end's modem lines through its control port.
#pragma once

#include <string>
#include <vector>

#include "support/loopback.h"

namespace far_end {

class FarEnd {
 public:
  explicit FarEnd(int port);  // connects; connected() tells whether it worked
  ~FarEnd();
  bool connected() const { return socket_ != loopback::kNoSocket; }
  void send(const std::string& bytes);
  // Sends what the line takes within the time; false when it took nothing.
  bool trySend(const std::string& bytes, unsigned waitMs);
  // Everything that arrives within the time, at most `limit` bytes.
  std::string receive(unsigned waitMs, size_t limit = 65536);

 private:
  loopback::Socket socket_ = loopback::kNoSocket;
};

// The far end's modem lines, through its control port: what the station's
// DTR and RTS are and how they changed, and the far end's CTS, DSR, DCD and
// RING (pty-far-end says the commands).
class FarEndLines {
 public:
  explicit FarEndLines(int controlPort);
  ~FarEndLines();
  bool connected() const { return socket_ != loopback::kNoSocket; }
  // "dtr=1 rts=1 cts=1 dsr=1 dcd=1 ring=0"
  std::string lines();
  // The station's changes of DTR and RTS since the last call, one
  // "dtr=0|1 rts=0|1" each, in order (their times left out).
  std::vector<std::string> changes();
  bool set(const std::string& line, bool raised);

 private:
  // The reply's lines before its final "ok"; false on "err" or no reply.
  bool request(const std::string& command, std::vector<std::string>* reply);
  loopback::Socket socket_ = loopback::kNoSocket;
  std::string pending_;
};

// The loopback port of the far end set up for the Windows tests (from its
// ready file, named by the environment variable, VYR_FAR_END_READY unless
// another is given), or 0 when there is none. `key` picks another port
// of the ready file ("control=" for the modem lines).
int farEndPort(const char* readyVariable = "VYR_FAR_END_READY", const char* key = "port=");

}  // namespace far_end
