// The one dialog procedure of the adjustment dialogs (DAC offset, digital
// pot), driven by each dialog's description: radio buttons choose the axis
// or channel, each step button sends one KVCL line for it, and the opening,
// OK and Cancel send fixed lines. Every line goes down the serial line of
// the main window, the dialog's parent; nothing is read back.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "state/app_state.h"

struct AdjustmentDialog {
  // Radio buttons IDC_SELECT_FIRST..lastRadioId choose selection 1, 2, ...
  int lastRadioId;
  // Step buttons IDC_STEP_FIRST on: button n (0 first) sends stepLine(selection, n).
  int stepButtons;
  std::string (*stepLine)(int selection, int step);
  // Where the selection lives when the dialog's parameter does not point at
  // it: this field of the main window's record.
  int32_t AppState::*rememberedSelection;
  // Sent when the dialog opens, with the pause between one line and the next.
  std::vector<const char*> openingLines;
  DWORD openingPauseMs;
  // OK sends these and ends the dialog with 1.
  std::vector<const char*> okLines;
  // Cancel, Escape and the close box send these and end it with cancelResult.
  std::vector<const char*> cancelLines;
  INT_PTR cancelResult;
};

// The dialog procedure of `description`'s dialog. The dialog's parameter
// points at the selection it shows and changes (null: the record's field).
INT_PTR adjustmentDialogProc(const AdjustmentDialog& description, HWND dialog, UINT message,
                             WPARAM wParam, LPARAM lParam);
