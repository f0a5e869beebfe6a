// Motion endpoint for the simulation library (kvapi32.dll): one request
// line, one reply line ("ok[ values]" or "err <code> <message>"). The
// protocol is described in README.md.
#pragma once

#include <netinet/in.h>

#include <string>

#include "controller.h"
#include "tcp_service.h"

namespace vctl {

// Binds the motion port (ctl.motionPort gets the actual one) and serves.
bool startMotionServer(Controller& ctl, TcpService& service, in_addr host, uint16_t port,
                       std::string* error);

// Answers one request line for connection `connection` (handles it opened
// are its own). May block for attarget and wait; returns the reply line
// without "\n".
std::string motionRequest(Controller& ctl, int connection, const std::string& request);

// Closes every handle the connection still holds.
void closeConnectionHandles(Controller& ctl, int connection);

constexpr double kMaxWaitSeconds = 30.0;
constexpr double kMaxAtTargetSeconds = 60.0;

}  // namespace vctl
