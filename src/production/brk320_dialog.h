// The BRK-320 Interconnect Board Test dialog (command 1210): one button per
// axis runs the axis test through the motion library, the report box shows
// its lines and each axis's lamp its result.
#pragma once

#include <windows.h>

INT_PTR CALLBACK brk320DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
