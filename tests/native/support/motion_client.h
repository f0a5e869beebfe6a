// A client of the virtual controller's motion port: one request line, one reply line.
#pragma once

#include <cstdint>
#include <string>

#include "net.h"

namespace motion_client {

struct MotionClient {
  vctl::LineReader reader;
  ~MotionClient();
};
bool motionConnect(MotionClient& c, uint16_t port);
std::string motionCall(MotionClient& c, const std::string& request, int timeoutMs = 10000);

}  // namespace motion_client
