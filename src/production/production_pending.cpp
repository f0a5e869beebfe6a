// Placeholders of the production commands until they are built: each does
// nothing, so the menu items are inert.
#include "production/production_commands.h"

int32_t selectedDacAxis = 1;
int32_t selectedPotChannel = 1;

INT_PTR CALLBACK brk320DialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
INT_PTR CALLBACK dacDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
INT_PTR CALLBACK potDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
void runBrk310Test(HWND) {}
void toggleDacTest(HWND) {}
void sendDacTest(HWND, bool) {}
