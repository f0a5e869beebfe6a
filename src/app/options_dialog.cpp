// The options dialog (placeholder until the dialog is built).
#include "app/options_dialog.h"

INT_PTR CALLBACK optionsDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
