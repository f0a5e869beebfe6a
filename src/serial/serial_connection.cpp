// Serial connection (placeholder until it is built).
#include "serial/serial_connection.h"

bool connectSerialPort(HWND) { return false; }
void disconnectSerialPort(HWND) {}
bool applyCommSettings(HWND) { return false; }
DWORD WINAPI serialReaderThread(LPVOID) { return 0; }
