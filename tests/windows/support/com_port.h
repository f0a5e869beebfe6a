// A COM port as the tests and the figures' programs (bench/) open it
// themselves, beside the station: opened for reading and writing, alone, and
// set to the controller console's line.
#pragma once

#include <windows.h>

namespace com_port {

// Opens a port by name ("COM2", "\\\\.\\COM4") for reading and writing,
// not shared; `flags` as CreateFile takes them (FILE_FLAG_OVERLAPPED for
// overlapped I/O). INVALID_HANDLE_VALUE when it cannot be opened.
HANDLE openComPort(const char* name, DWORD flags = 0);

// Sets the line of the controller's console: 38400 baud, 8 data bits, no
// parity, one stop bit, binary; the rest of the port's DCB as it is. False
// (GetLastError says why) when the port refused.
bool setConsoleLine(HANDLE port);

}  // namespace com_port
