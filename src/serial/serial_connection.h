// Opening and closing the COM port to the controller's console, its line
// settings, and the reader thread that shows what the controller prints.
#pragma once

#include <windows.h>

bool connectSerialPort(HWND mainWindow);
void disconnectSerialPort(HWND mainWindow);

// Builds the DCB from the record and applies it to the open port.
bool applyCommSettings(HWND mainWindow);

// The reader thread; its parameter is the state record.
DWORD WINAPI serialReaderThread(LPVOID record);
