// Where an adjustment dialog keeps its selection (see the header).
#include "production/dialog_selection.h"

#include "res/production_ids.h"

// The chosen pointer is stored in DWLP_USER so that dialogSelection can return it on later
// messages; a zero parameter falls back to processWide, which must then point at valid storage.
void keepDialogSelection(HWND dialog, LPARAM parameter, int32_t* processWide,
                         int lastRadioId) {
  int32_t* selection = parameter != 0 ? reinterpret_cast<int32_t*>(parameter) : processWide;
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(selection));
  showDialogSelection(dialog, lastRadioId, *selection);
}

int32_t* dialogSelection(HWND dialog) {
  return reinterpret_cast<int32_t*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

void showDialogSelection(HWND dialog, int lastRadioId, int32_t selection) {
  // Selection n checks the n-th radio button: selection 1 checks IDC_SELECT_FIRST, selection 3
  // checks IDC_SELECT_FIRST + 2.
  CheckRadioButton(dialog, IDC_SELECT_FIRST, lastRadioId, IDC_SELECT_FIRST + selection - 1);
}
