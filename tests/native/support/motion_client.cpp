// A client of the virtual controller's motion port.
#include "motion_client.h"

#include "net.h"

namespace motion_client {

MotionClient::~MotionClient() { vctl::closeFd(reader.fd); }

bool motionConnect(MotionClient& c, uint16_t port) {
  std::string error;
  c.reader.fd = vctl::connectTcp("127.0.0.1", port, 3000, &error);
  return c.reader.fd >= 0;
}

std::string motionCall(MotionClient& c, const std::string& request, int timeoutMs) {
  // A failure comes back as text in angle brackets in place of a reply line.
  if (!vctl::sendAll(c.reader.fd, request + "\n")) return "<send failed>";
  std::string line;
  int rc = vctl::readLine(c.reader, &line, -1, timeoutMs);
  // Only a result of 1 counts as a line received; anything else gives the no-reply text.
  return rc == 1 ? line : "<no reply>";
}

}  // namespace motion_client
