// The axis or channel an adjustment dialog works on, kept across openings:
// it lives where the dialog's parameter points (the process-wide selection
// when opened from the menu) and is shown by the dialog's radio buttons,
// which run from IDC_SELECT_FIRST to the dialog's last radio button.
#pragma once

#include <windows.h>

#include <cstdint>

// WM_INITDIALOG: remembers where the selection lives and shows it.
void keepDialogSelection(HWND dialog, LPARAM parameter, int32_t* processWide,
                         int lastRadioId);
// The selection remembered by keepDialogSelection (null before it).
int32_t* dialogSelection(HWND dialog);
void showDialogSelection(HWND dialog, int lastRadioId, int32_t selection);
