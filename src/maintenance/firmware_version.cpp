// "Get RTEMS Version": shows the first line of version.txt in the
// firmware-images folder. The controller itself is not asked.
#include "maintenance/firmware_version.h"

#include "maintenance/version_file.h"
#include "state/app_state.h"
#include "win32/error_box.h"

void showFirmwareVersion(HWND mainWindow) {
  const std::string path = appStateOf(mainWindow)->folders.rtemsPath + kVersionFileName;
  const std::optional<std::string> line = readVersionLine(path);
  if (!line) {
    showErrorBox(mainWindow, versionFileErrorMessage(path));
    return;
  }
  MessageBoxA(mainWindow, versionMessage(*line).c_str(), "VYR-ETH Firmware", MB_ICONINFORMATION);
}
