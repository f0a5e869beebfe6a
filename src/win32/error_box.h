// The station's failure box: caption "Error", the error icon and a single OK
// button, owned by the given window (the main window, or the dialog the
// failed operation came from). Win32 glue every floor may use.
#pragma once

#include <windows.h>

#include <string>

inline void showErrorBox(HWND owner, const std::string& text) {
  MessageBoxA(owner, text.c_str(), "Error", MB_ICONERROR);
}
