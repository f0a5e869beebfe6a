// Sending a firmware or FPGA image to the boot monitor, and the folder the
// file-open dialogs remember.
#pragma once

#include <windows.h>

#include <string>

struct AppState;

// 0 when the image was sent, 1 when cancelled or failed.
int transferBootImage(HWND mainWindow, std::string imageName);

void setLastUsedPath(AppState* state, const std::string& folder);
