// The boot monitor (PMON) operations of the production menu: fixed command
// sequences typed down the serial line with fixed pauses.
#pragma once

#include <windows.h>

void loadFirmwareToRam(HWND mainWindow);     // 1100
void runFirmwareFromRam(HWND mainWindow);    // 1110
void copyFirmwareToFlash(HWND mainWindow);   // 1120
void loadFpgaImageToRam(HWND mainWindow);    // 1130
void copyFpgaImageToFlash(HWND mainWindow);  // 1140
void resetFlashConfig(HWND mainWindow);      // 1300
