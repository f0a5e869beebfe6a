// The DAC offset adjustment dialog (command 1160). Its parameter points at
// the axis it shows and changes (from the menu: selectedDacAxis of AppState).
#pragma once

#include <windows.h>

INT_PTR CALLBACK dacDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
