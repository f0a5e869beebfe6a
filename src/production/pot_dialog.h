// The digital pot adjustment dialog (command 1150). Its parameter points at
// the channel it shows and changes (from the menu: selectedPotChannel of
// AppState).
#pragma once

#include <windows.h>

INT_PTR CALLBACK potDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
