// The main window: its class, its procedure and the process-wide handle.
#pragma once

#include <windows.h>

extern HWND mainWindowHandle;

extern const char kMainWindowClass[];  // "VOVEDEWndClass"

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Registers "VOVEDEWndClass" for the given module; false when that fails.
bool registerMainWindowClass(HINSTANCE instance);

// Creates the main window (hidden); null when that fails.
HWND createMainWindow(HINSTANCE instance);
