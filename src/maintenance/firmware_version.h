// "Get RTEMS Version": the first line of version.txt in the firmware folder.
#pragma once

#include <windows.h>

void showFirmwareVersion(HWND mainWindow);
