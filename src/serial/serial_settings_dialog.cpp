// The serial settings dialog (placeholder until the dialog is built).
#include "serial/serial_settings_dialog.h"

INT_PTR CALLBACK serialSettingsDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
