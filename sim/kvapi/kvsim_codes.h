// Result codes and version of the simulation libraries kvapi32.dll and
// kvdlg32.dll. Error codes are negative; the controller's own codes
// (-2 open refused, -3 bad handle, -4 axis out of range, -5 axis not
// enabled, -6 unknown model or macro, -7 controller stopping) pass through.
#pragma once

#include <cstdint>

namespace kvsim {

constexpr int32_t kOk = 0;
// No virtual controller reachable: settings refused (not loopback, bad
// port), nothing listening, no answer in time, or the connection broke.
constexpr int32_t kNoController = -1;
constexpr int32_t kBadHandle = -3;
// An argument the library cannot pass on (null pointer, a text with a line
// break, an unknown argument type, a time that is not a number).
constexpr int32_t kInvalidArgument = -8;
// An entry of the maker's library that the simulation does not provide.
constexpr int32_t kNotSimulated = -9;

constexpr const char* kSimulationVersion = "1.0.0";

}  // namespace kvsim
