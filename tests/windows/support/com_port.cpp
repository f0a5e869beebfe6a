// Opening a COM port and setting the console's line (see the header).
#include "support/com_port.h"

namespace com_port {

HANDLE openComPort(const char* name, DWORD flags) {
  return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, flags, nullptr);
}

bool setConsoleLine(HANDLE port) {
  DCB dcb = {};
  dcb.DCBlength = sizeof dcb;
  if (!GetCommState(port, &dcb)) return false;
  dcb.BaudRate = 38400;
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  dcb.fBinary = TRUE;
  return SetCommState(port, &dcb) != 0;
}

}  // namespace com_port
