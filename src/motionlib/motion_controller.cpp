// Opening the controller for one operation (see the header).
#include "motionlib/motion_controller.h"

#include <string>

#include "motionlib/motion_codes.h"
#include "motionlib/motion_library.h"
#include "win32/error_box.h"

std::optional<int32_t> openMotionController(HWND owner, int32_t controllerId,
                                            int32_t lowestValidHandle) {
  // controllerHandleOf keeps the low 16 bits as signed, so a result of 0x0001FFFF becomes -1; the
  // name passed is empty.
  const int32_t handle = controllerHandleOf(apiEntries.KVOpen(controllerId, kOpenMode, ""));
  // The box shows this derived handle, not the raw result.
  if (handle >= lowestValidHandle) return handle;
  showErrorBox(owner,
               "Unable to open KVAPI handle to controller, error: " + std::to_string(handle));
  return std::nullopt;
}
