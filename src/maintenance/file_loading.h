// Loading configuration, FPGA and macro files into the running firmware:
// file-open dialog, FTP upload, then numbered controller commands.
#pragma once

#include <windows.h>

int loadConfigFile(HWND mainWindow);
int loadFpgaFile(HWND mainWindow);
int loadMacroFile(HWND mainWindow);
