// The production tests and adjustments reached from the menu: board tests,
// the DAC test pattern and the two adjustment dialogs.
#pragma once

#include <windows.h>

INT_PTR CALLBACK brk320DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The adjustment dialogs' parameter points at the selection they show and
// change (from the menu: selectedDacAxis and selectedPotChannel of AppState).
INT_PTR CALLBACK dacDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK potDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Command 1200: upload and start the BRK-310 test macro.
void runBrk310Test(HWND mainWindow);

// Command 1170: toggles the check mark of the menu item and starts or stops
// the DAC test pattern.
void toggleDacTest(HWND mainWindow);
void sendDacTest(HWND mainWindow, bool enable);
