// The DAC test pattern (command 1170, the check item "Enable DAC Test").
#pragma once

#include <windows.h>

// Toggles the check mark of the menu item and starts or stops the DAC test
// pattern.
void toggleDacTest(HWND mainWindow);
void sendDacTest(HWND mainWindow, bool enable);
