// The adjustment dialogs' one procedure (see the header).
#include "production/adjustment_dialog.h"

#include "production/serial_lines.h"
#include "res/production_ids.h"

namespace {

// The selection remembered at WM_INITDIALOG (null before it).
int32_t* selectionOf(HWND dialog) {
  // Before WM_INITDIALOG stores it the slot reads 0, so commands arriving then find null and are
  // ignored.
  return reinterpret_cast<int32_t*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

void showSelection(HWND dialog, const AdjustmentDialog& description, int32_t selection) {
  // Selections are 1-based: selection 3 checks IDC_SELECT_FIRST + 2 and clears the other radios up
  // to lastRadioId.
  CheckRadioButton(dialog, IDC_SELECT_FIRST, description.lastRadioId,
                   IDC_SELECT_FIRST + selection - 1);
}

void sendLines(HWND mainWindow, const std::vector<const char*>& lines, DWORD pauseBetweenMs) {
  for (size_t i = 0; i < lines.size(); ++i) {
    // Pauses fall only between lines: three lines give two pauses, none before the first or after
    // the last.
    if (i != 0 && pauseBetweenMs != 0) Sleep(pauseBetweenMs);
    sendLine(mainWindow, std::string(lines[i]));
  }
}

INT_PTR onInitDialog(const AdjustmentDialog& description, HWND dialog, LPARAM parameter) {
  HWND mainWindow = GetParent(dialog);
  int32_t* selection = reinterpret_cast<int32_t*>(parameter);
  // A pointer passed by the caller wins; otherwise the member of the main window's state named by
  // rememberedSelection is used, and with neither, every later command is ignored.
  if (selection == nullptr && appStateOf(mainWindow) != nullptr)
    selection = &(appStateOf(mainWindow)->*description.rememberedSelection);
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(selection));
  if (selection != nullptr) showSelection(dialog, description, *selection);
  sendLines(mainWindow, description.openingLines, description.openingPauseMs);
  SetFocus(GetDlgItem(dialog, IDOK));
  // FALSE because focus was set here; TRUE would let the dialog manager move it to its own first
  // control.
  return FALSE;
}

INT_PTR onCommand(const AdjustmentDialog& description, HWND dialog, int id) {
  HWND mainWindow = GetParent(dialog);
  int32_t* selection = selectionOf(dialog);
  if (selection == nullptr) return TRUE;
  if (id >= IDC_SELECT_FIRST && id <= description.lastRadioId) {
    *selection = id - IDC_SELECT_FIRST + 1;
    showSelection(dialog, description, *selection);
  } else if (id >= IDC_STEP_FIRST && id < IDC_STEP_FIRST + description.stepButtons) {
    // The step index is 0-based, IDC_STEP_FIRST giving 0, and is sent with the current selection.
    sendLine(mainWindow, description.stepLine(*selection, id - IDC_STEP_FIRST));
  } else if (id == IDOK) {
    sendLines(mainWindow, description.okLines, 0);
    EndDialog(dialog, 1);
  } else if (id == IDCANCEL) {
    sendLines(mainWindow, description.cancelLines, 0);
    EndDialog(dialog, description.cancelResult);
  }
  return TRUE;
}

}  // namespace

INT_PTR adjustmentDialogProc(const AdjustmentDialog& description, HWND dialog, UINT message,
                             WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return onInitDialog(description, dialog, lParam);
    case WM_COMMAND:
      return onCommand(description, dialog, LOWORD(wParam));
    default:
      return FALSE;
  }
}
