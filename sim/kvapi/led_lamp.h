// The lamp control KVDLG_LEDWindowClass that kvdlg32.dll provides to the
// dialogs of the exe: a round lamp that keeps the state given by
// BM_SETCHECK (0 initial: grey, 1 pass: green, 2 fail: red; other values
// are ignored) and returns it on BM_GETCHECK.
#pragma once

#include <windows.h>

constexpr const char* kLedWindowClass = "KVDLG_LEDWindowClass";

// Registers the class as a global class of the given module (the DLL), so
// that dialogs of any module of the process can use it.
bool registerLedLampClass(HINSTANCE module);
void unregisterLedLampClass(HINSTANCE module);

// The lamp's colour in a state (grey for anything but 1 and 2).
COLORREF ledLampColour(int state);
