// The options dialog "OptionsDlgBox": the two general flags, the working
// folders and the controller's address and library id. It edits the main
// window's record on OK; the settings file gets them when the window closes.
#pragma once

#include <windows.h>

INT_PTR CALLBACK optionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
