// Opening and closing the COM port to the controller's console, its line
// settings, and the reader thread that shows what the controller prints.
#pragma once

#include <windows.h>

struct AppState;

bool connectSerialPort(HWND mainWindow);
void disconnectSerialPort(HWND mainWindow);

// Builds the DCB from the record and applies it to the open port.
bool applyCommSettings(HWND mainWindow);

// What the reader thread is started with: the main window (whose terminal
// shows the received text) and its record.
struct SerialReaderStart {
  HWND mainWindow;
  AppState* state;
};

// The reader thread; its parameter is a SerialReaderStart made with new,
// which the thread deletes.
DWORD WINAPI serialReaderThread(LPVOID start);
