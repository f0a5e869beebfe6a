// The maintenance commands' failure box: owned by the main window, caption
// "Error", the error icon and a single OK button.
#pragma once

#include <windows.h>

#include <string>

inline void showErrorBox(HWND mainWindow, const std::string& text) {
  MessageBoxA(mainWindow, text.c_str(), "Error", MB_ICONERROR);
}
