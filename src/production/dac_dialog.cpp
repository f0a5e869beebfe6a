// The DAC offset adjustment dialog: each step button sends one offset step
// for the selected axis (1..12); OK has the controller keep the offsets (it
// then resets), Cancel abandons them.
#include "production/dialog_selection.h"
#include "production/kvcl_lines.h"
#include "production/production_commands.h"
#include "production/serial_lines.h"
#include "res/production_ids.h"

int32_t selectedDacAxis = 1;

namespace {

INT_PTR onInitDialog(HWND dialog, LPARAM parameter) {
  keepDialogSelection(dialog, parameter, &selectedDacAxis, IDC_DAC_AXIS_LAST);
  SetFocus(GetDlgItem(dialog, IDOK));
  return FALSE;
}

INT_PTR onCommand(HWND dialog, int id) {
  HWND mainWindow = GetParent(dialog);
  int32_t* selection = dialogSelection(dialog);
  if (selection == nullptr) return TRUE;
  if (id >= IDC_SELECT_FIRST && id <= IDC_DAC_AXIS_LAST) {
    *selection = id - IDC_SELECT_FIRST + 1;
    showDialogSelection(dialog, IDC_DAC_AXIS_LAST, *selection);
  } else if (id >= IDC_STEP_FIRST && id <= IDC_DAC_ZERO_OFFSET) {
    sendLine(mainWindow, dacOffsetLine(*selection, id - IDC_STEP_FIRST));
  } else if (id == IDOK) {
    sendLine(mainWindow, kDacOffsetStoreLine);
    EndDialog(dialog, 1);
  } else if (id == IDCANCEL) {
    sendLine(mainWindow, kDacOffsetAbandonLine);
    EndDialog(dialog, 0);
  }
  return TRUE;
}

}  // namespace

INT_PTR CALLBACK dacDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return onInitDialog(dialog, lParam);
    case WM_COMMAND:
      return onCommand(dialog, LOWORD(wParam));
    default:
      return FALSE;
  }
}
