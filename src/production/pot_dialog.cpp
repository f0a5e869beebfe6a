// The digital pot adjustment dialog: opening it centres all eight pots, each
// step button steps the selected channel's pot (1..8), OK returns the pots to
// write protection. Escape and the close box leave without sending anything.
#include "production/dialog_selection.h"
#include "production/kvcl_lines.h"
#include "production/production_commands.h"
#include "production/serial_lines.h"
#include "res/production_ids.h"

int32_t selectedPotChannel = 1;

namespace {

constexpr DWORD kCentreLinesPauseMs = 10;

INT_PTR onInitDialog(HWND dialog, LPARAM parameter) {
  keepDialogSelection(dialog, parameter, &selectedPotChannel, IDC_POT_CHANNEL_LAST);
  HWND mainWindow = GetParent(dialog);
  sendLine(mainWindow, kPotCentreLineLow);
  Sleep(kCentreLinesPauseMs);
  sendLine(mainWindow, kPotCentreLineHigh);
  SetFocus(GetDlgItem(dialog, IDOK));
  return FALSE;
}

INT_PTR onCommand(HWND dialog, int id) {
  HWND mainWindow = GetParent(dialog);
  int32_t* selection = dialogSelection(dialog);
  if (selection == nullptr) return TRUE;
  if (id >= IDC_SELECT_FIRST && id <= IDC_POT_CHANNEL_LAST) {
    *selection = id - IDC_SELECT_FIRST + 1;
    showDialogSelection(dialog, IDC_POT_CHANNEL_LAST, *selection);
  } else if (id >= IDC_STEP_FIRST && id < IDC_STEP_FIRST + kPotButtons) {
    sendLine(mainWindow, potStepLine(*selection, id - IDC_STEP_FIRST));
  } else if (id == IDOK) {
    sendLine(mainWindow, kPotResetStepLine);
    sendLine(mainWindow, kPotWriteProtectLine);
    EndDialog(dialog, 1);
  } else if (id == IDCANCEL) {
    EndDialog(dialog, 1);
  }
  return TRUE;
}

}  // namespace

INT_PTR CALLBACK potDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return onInitDialog(dialog, lParam);
    case WM_COMMAND:
      return onCommand(dialog, LOWORD(wParam));
    default:
      return FALSE;
  }
}
