// Sending a KVCL line of the production commands down the serial line of the
// main window: exactly its bytes, no terminating zero.
#pragma once

#include <windows.h>

#include <string>

#include "serial/serial_io.h"

inline void sendLine(HWND mainWindow, const std::string& line) {
  serialWrite(mainWindow, line.data(), static_cast<DWORD>(line.size()));
}

template <size_t N>
void sendLine(HWND mainWindow, const char (&line)[N]) {
  serialWrite(mainWindow, line, static_cast<DWORD>(N - 1));
}
