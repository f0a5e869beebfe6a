// Serial transfers (placeholder until they are built).
#include "serial/serial_io.h"

void serialWrite(HWND, const char*, DWORD) {}
DWORD readSerialChunk(char*) { return 0; }
void comErrorReport(HWND, uint32_t) {}
