// The serial settings dialog "SerialSettingsDlgBox".
#pragma once

#include <windows.h>

INT_PTR CALLBACK serialSettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
