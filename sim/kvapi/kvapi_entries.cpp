// The fourteen entries of kvapi32.dll that the station calls, simulated
// against the virtual controller's motion endpoint. Exported undecorated
// through kvapi32.def; each signature is checked against the station's
// entry typedefs below.
#include <windows.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "kvsim_codes.h"
#include "motion_link.h"
#include "motion_protocol.h"
#include "motionlib/motion_library.h"
#include "sim_settings.h"

using kvsim::formatMotionDouble;
using kvsim::motionCall;
using kvsim::MotionReply;
using kvsim::motionRequest;

namespace {

// KVWait and KVIsAtTarget refuse times above this (one hour).
constexpr double kLongestWaitSeconds = 3600.0;

std::string number(int32_t value) { return std::to_string(value); }
std::string number(uint32_t value) { return std::to_string(value); }

int32_t resultOf(const MotionReply& reply) { return reply.ok ? kvsim::kOk : reply.code; }

// Requests of the form "verb handle axis [value]" answered by "ok".
int32_t simpleCall(const char* verb, int32_t handle, uint32_t axis, const std::string& value) {
  std::vector<std::string> words = {number(handle), number(axis)};
  if (!value.empty()) words.push_back(value);
  return resultOf(motionCall(handle, motionRequest(verb, words), kvsim::kReplyTimeoutMs));
}

int32_t readDouble(const char* verb, int32_t handle, uint32_t axis, double* out) {
  if (out == nullptr) return kvsim::kInvalidArgument;
  MotionReply reply = motionCall(handle, motionRequest(verb, {number(handle), number(axis)}),
                                 kvsim::kReplyTimeoutMs);
  if (!reply.ok) return reply.code;
  if (reply.values.size() != 1 || !kvsim::parseFiniteDouble(reply.values[0], out))
    return kvsim::kNoController;
  return kvsim::kOk;
}

bool usableSeconds(double seconds) {
  return std::isfinite(seconds) && seconds >= 0 && seconds <= kLongestWaitSeconds;
}

uint32_t millisecondsOf(double seconds) {
  return static_cast<uint32_t>(std::lround(seconds * 1000.0));
}

}  // namespace

extern "C" {

int32_t WINAPI KVOpen(int32_t controllerId, int32_t openMode, const char* name) {
  (void)name;  // the virtual controller has no name
  kvsim::SimSettingsInput input = kvsim::readSimSettings(
      kvsim::moduleFolder(reinterpret_cast<const void*>(&KVOpen)), kvsim::SimService::Motion);
  kvsim::SimEndpoint endpoint = kvsim::resolveSimEndpoint(input, kvsim::SimService::Motion);
  if (!endpoint.ok) {
    kvsim::debugLine("KVOpen refused: " + endpoint.problem);
    return kvsim::kNoController;
  }
  return kvsim::openMotionLink(endpoint, controllerId, openMode);
}

int32_t WINAPI KVClose(int32_t handle) { return kvsim::closeMotionLink(handle); }

int32_t WINAPI KVGetAxisConfiguration(int32_t handle, uint32_t axis, void* configuration) {
  if (configuration == nullptr) return kvsim::kInvalidArgument;
  uint32_t size = 0;
  memcpy(&size, configuration, sizeof size);
  if (size < 4) return kvsim::kInvalidArgument;
  MotionReply reply = motionCall(handle, motionRequest("axiscfg", {number(handle), number(axis)}),
                                 kvsim::kReplyTimeoutMs);
  if (!reply.ok) return reply.code;
  if (reply.values.size() != kAxisConfigurationWords) return kvsim::kNoController;
  uint32_t words[kAxisConfigurationWords];
  for (uint32_t i = 0; i < kAxisConfigurationWords; ++i)
    if (!kvsim::parseUint32(reply.values[i], &words[i])) return kvsim::kNoController;
  // The caller's size field says how much of the record it has; the size
  // field itself is left as the caller set it.
  uint32_t bytes = size < kAxisConfigurationSize ? size : kAxisConfigurationSize;
  memcpy(static_cast<char*>(configuration) + 4, reinterpret_cast<const char*>(words) + 4,
         bytes - 4);
  return kvsim::kOk;
}

int32_t WINAPI KVEnableAxis(int32_t handle, uint32_t axis, int32_t enable) {
  return simpleCall("enable", handle, axis, enable ? "1" : "0");
}

int32_t WINAPI KVSetPosition(int32_t handle, uint32_t axis, double position) {
  if (!std::isfinite(position)) return kvsim::kInvalidArgument;
  return simpleCall("setpos", handle, axis, formatMotionDouble(position));
}

int32_t WINAPI KVSetAuxEncPos(int32_t handle, uint32_t axis, double position) {
  if (!std::isfinite(position)) return kvsim::kInvalidArgument;
  return simpleCall("setaux", handle, axis, formatMotionDouble(position));
}

int32_t WINAPI KVMoveRelative(int32_t handle, uint32_t axis, double distance) {
  if (!std::isfinite(distance)) return kvsim::kInvalidArgument;
  return simpleCall("moverel", handle, axis, formatMotionDouble(distance));
}

// 1 at the target, 0 when the time-out passed first, or a negative code.
int32_t WINAPI KVIsAtTarget(int32_t handle, uint32_t axis, double timeoutSeconds) {
  if (!usableSeconds(timeoutSeconds)) return kvsim::kInvalidArgument;
  MotionReply reply = motionCall(
      handle,
      motionRequest("attarget", {number(handle), number(axis), formatMotionDouble(timeoutSeconds)}),
      millisecondsOf(timeoutSeconds) + kvsim::kReplyTimeoutMs);
  if (!reply.ok) return reply.code;
  if (reply.values.size() != 1 || (reply.values[0] != "0" && reply.values[0] != "1"))
    return kvsim::kNoController;
  return reply.values[0] == "1" ? 1 : 0;
}

int32_t WINAPI KVGetPositionEx(int32_t handle, uint32_t axis, double* position) {
  return readDouble("getpos", handle, axis, position);
}

int32_t WINAPI KVGetAuxEncPosEx(int32_t handle, uint32_t axis, double* position) {
  return readDouble("getaux", handle, axis, position);
}

// Always takes the time given: the controller's wait (which it caps), topped
// up here when it answered early or not at all. Timed on a steady clock:
// under Wine GetTickCount follows a tick the server updates, which may lag
// by several milliseconds and would end the wait early.
int32_t WINAPI KVWait(int32_t handle, double seconds) {
  if (!usableSeconds(seconds)) return kvsim::kInvalidArgument;
  const uint32_t wanted = millisecondsOf(seconds);
  const auto start = std::chrono::steady_clock::now();
  MotionReply reply =
      motionCall(handle, motionRequest("wait", {number(handle), formatMotionDouble(seconds)}),
                 wanted + kvsim::kReplyTimeoutMs);
  const auto end = start + std::chrono::milliseconds(wanted);
  while (std::chrono::steady_clock::now() < end) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    Sleep(static_cast<DWORD>(left.count()));
  }
  return resultOf(reply);
}

// The axis's status word; 0 (no flag set) when it cannot be read.
uint32_t WINAPI KVGetStatus(int32_t handle, uint32_t axis) {
  MotionReply reply = motionCall(handle, motionRequest("status", {number(handle), number(axis)}),
                                 kvsim::kReplyTimeoutMs);
  uint32_t word = 0;
  if (!reply.ok || reply.values.size() != 1 || !kvsim::parseUint32(reply.values[0], &word))
    return 0;
  return word;
}

// 1 when bit `flag` of the status word is set; flags outside 0..31 are never set.
int32_t WINAPI KVDecodeStatus(int32_t handle, uint32_t status, int32_t flag) {
  (void)handle;
  if (flag < 0 || flag > 31) return 0;
  return static_cast<int32_t>((status >> flag) & 1u);
}

// One numbered controller command. Argument types: 0 none, 2 pointer to a
// 32-bit integer, 5 pointer to zero-terminated text (one line).
int32_t WINAPI zelcmdex(int32_t handle, int32_t reserved, int32_t command, void* argument,
                        int32_t argumentType) {
  (void)reserved;
  std::string value;
  if (argumentType == kArgumentNone) {
    value = "-";
  } else if (argumentType == kArgumentInteger && argument != nullptr) {
    int32_t integer = 0;
    memcpy(&integer, argument, sizeof integer);
    value = number(integer);
  } else if (argumentType == kArgumentText &&
             kvsim::commandTextFits(static_cast<const char*>(argument))) {
    value = static_cast<const char*>(argument);
  } else {
    return kvsim::kInvalidArgument;
  }
  if (command < 0) return kvsim::kInvalidArgument;
  return resultOf(motionCall(
      handle, motionRequest("cmd", {number(handle), number(command), number(argumentType), value}),
      kvsim::kReplyTimeoutMs));
}

}  // extern "C"

// The exported signatures are the ones the station binds to.
static_assert(std::is_same<decltype(&KVOpen), KVOpenEntry>::value, "KVOpen");
static_assert(std::is_same<decltype(&KVClose), KVCloseEntry>::value, "KVClose");
static_assert(std::is_same<decltype(&KVGetAxisConfiguration), KVGetAxisConfigurationEntry>::value,
              "KVGetAxisConfiguration");
static_assert(std::is_same<decltype(&KVEnableAxis), KVEnableAxisEntry>::value, "KVEnableAxis");
static_assert(std::is_same<decltype(&KVSetPosition), KVSetPositionEntry>::value, "KVSetPosition");
static_assert(std::is_same<decltype(&KVSetAuxEncPos), KVSetAuxEncPosEntry>::value,
              "KVSetAuxEncPos");
static_assert(std::is_same<decltype(&KVMoveRelative), KVMoveRelativeEntry>::value,
              "KVMoveRelative");
static_assert(std::is_same<decltype(&KVIsAtTarget), KVIsAtTargetEntry>::value, "KVIsAtTarget");
static_assert(std::is_same<decltype(&KVGetPositionEx), KVGetPositionExEntry>::value,
              "KVGetPositionEx");
static_assert(std::is_same<decltype(&KVGetAuxEncPosEx), KVGetAuxEncPosExEntry>::value,
              "KVGetAuxEncPosEx");
static_assert(std::is_same<decltype(&KVWait), KVWaitEntry>::value, "KVWait");
static_assert(std::is_same<decltype(&KVGetStatus), KVGetStatusEntry>::value, "KVGetStatus");
static_assert(std::is_same<decltype(&KVDecodeStatus), KVDecodeStatusEntry>::value,
              "KVDecodeStatus");
static_assert(std::is_same<decltype(&zelcmdex), zelcmdexEntry>::value, "zelcmdex");
