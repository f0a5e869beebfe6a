// The DAC offset adjustment dialog: each step button sends one offset step
// for the selected axis (1..12); OK has the controller keep the offsets (it
// then resets), Cancel abandons them.
#include "production/kvcl_lines.h"
#include "production/production_commands.h"
#include "production/serial_lines.h"
#include "res/production_ids.h"

int32_t selectedDacAxis = 1;

namespace {

// The selected axis lives where the dialog's parameter points (the
// process-wide selectedDacAxis when opened from the menu).
int32_t* selectionOf(HWND dialog) {
  return reinterpret_cast<int32_t*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

void showSelection(HWND dialog, int32_t axis) {
  CheckRadioButton(dialog, IDC_SELECT_FIRST, IDC_DAC_AXIS_LAST, IDC_SELECT_FIRST + axis - 1);
}

INT_PTR onInitDialog(HWND dialog, LPARAM parameter) {
  int32_t* selection = parameter != 0 ? reinterpret_cast<int32_t*>(parameter) : &selectedDacAxis;
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(selection));
  showSelection(dialog, *selection);
  SetFocus(GetDlgItem(dialog, IDOK));
  return FALSE;
}

INT_PTR onCommand(HWND dialog, int id) {
  HWND mainWindow = GetParent(dialog);
  int32_t* selection = selectionOf(dialog);
  if (selection == nullptr) return TRUE;
  if (id >= IDC_SELECT_FIRST && id <= IDC_DAC_AXIS_LAST) {
    *selection = id - IDC_SELECT_FIRST + 1;
    showSelection(dialog, *selection);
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
