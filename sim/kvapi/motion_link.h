// Loopback TCP links from the simulation library to the virtual
// controller's motion endpoint: one connection per open controller handle
// (the controller closes a connection's handles when it ends), one request
// line out and one reply line back, every wait bounded.
#pragma once

#include <cstdint>
#include <string>

#include "motion_protocol.h"
#include "sim_endpoint.h"

namespace kvsim {

// Writes one line to the debugger output, prefixed "kvapi32 (simulation): ".
void debugLine(const std::string& text);

// Connects to the endpoint and asks for a handle ("open id mode"). Returns
// the handle (> 0, kept with its connection), 0 when the controller
// answered 0 (nothing kept), or a negative code.
int32_t openMotionLink(const SimEndpoint& endpoint, int32_t controllerId, int32_t openMode);

// Sends "close handle", then closes the connection and forgets the handle.
int32_t closeMotionLink(int32_t handle);

// Sends one request on the handle's connection and waits at most timeoutMs
// for the reply. An unknown handle gives kBadHandle without sending; a
// broken or silent link gives kNoController (and is closed).
MotionReply motionCall(int32_t handle, const std::string& request, uint32_t timeoutMs);

constexpr uint32_t kConnectTimeoutMs = 3000;
constexpr uint32_t kReplyTimeoutMs = 10000;

}  // namespace kvsim
