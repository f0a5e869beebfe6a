// The serial settings dialog "SerialSettingsDlgBox": port, line settings,
// flow control, terminal options, and the terminal font and text colour. It
// edits the main window's record; the Serial Port Settings command applies
// the line settings to an open port once it has closed.
#pragma once

#include <windows.h>

#include <cstdint>

INT_PTR CALLBACK serialSettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Adds `count` entries to the list: the text of entry i is string
// firstId + 10 * i (loaded into an 81-character buffer), its item data
// values[i]; the entry whose value equals currentValue is selected.
void fillComboFromStringTable(HWND list, int firstId, const uint32_t* values, int count,
                              uint32_t currentValue);

// WM_INITDIALOG: fills the lists and ticks the boxes from the record; the
// port list is disabled while the port is connected.
void initSerialSettingsDialog(HWND dialog);

// OK: reads every control into the record and ends the dialog with 1. A
// list that shows no selection (its stored value was none of its entries)
// keeps that field's previous value.
void storeSerialSettingsDialog(HWND dialog);
