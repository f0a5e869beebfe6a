// Opening the controller through the motion API library for one operation:
// KVOpen in the station's mode, the handle from its result, and the box that
// tells the operator when the open failed.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

// The controller's handle, or nothing after the box "Error" (owned by
// `owner`) has shown the failed handle: a handle below `lowestValidHandle`
// counts as a failure. The caller closes the handle with KVClose.
std::optional<int32_t> openMotionController(HWND owner, int32_t controllerId,
                                            int32_t lowestValidHandle);
