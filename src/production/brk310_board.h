// The BRK-310 board test (command 1200): the test macro goes up to the
// controller by FTP, then two lines start it.
#pragma once

#include <windows.h>

// Uploads and starts the BRK-310 test macro.
void runBrk310Test(HWND mainWindow);
