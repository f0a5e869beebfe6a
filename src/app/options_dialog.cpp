// The options dialog: shows the record's general flags, folders and
// controller settings, and stores what the operator typed on OK. It accepts
// any text: folders and the address are stored as typed.
#include "app/options_dialog.h"

#include <string>

#include "app/options_fields.h"
#include "state/app_state.h"

namespace {

struct TextField {
  int editId;
  std::string AppState::*field;
};

// In the order the fields are read on OK.
const TextField kTextFields[] = {
    {kExePathEdit, &AppState::exePath},       {kConfigPathEdit, &AppState::configPath},
    {kFpgaPathEdit, &AppState::fpgaPath},     {kMacroPathEdit, &AppState::macroPath},
    {kRtemsPathEdit, &AppState::rtemsPath},   {kControllerIpEdit, &AppState::controllerIp},
};

// An edit's text, read into a path-sized buffer.
std::string editText(HWND dialog, int editId) {
  char text[MAX_PATH] = {};
  GetWindowTextA(GetDlgItem(dialog, editId), text, sizeof text);
  return text;
}

void showFields(HWND dialog, const AppState& state) {
  CheckDlgButton(dialog, kPromptOnExitBox, state.promptOnExit ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kDeveloperModeBox, state.developerMode ? BST_CHECKED : BST_UNCHECKED);
  for (const TextField& text : kTextFields)
    SetWindowTextA(GetDlgItem(dialog, text.editId), (state.*text.field).c_str());
  SetWindowTextA(GetDlgItem(dialog, kControllerIdEdit), std::to_string(state.controllerId).c_str());
}

void storeFields(HWND dialog, AppState& state) {
  state.promptOnExit = IsDlgButtonChecked(dialog, kPromptOnExitBox) != 0;
  state.developerMode = IsDlgButtonChecked(dialog, kDeveloperModeBox) != 0;
  for (const TextField& text : kTextFields) state.*text.field = editText(dialog, text.editId);
  state.controllerId = controllerIdFromText(editText(dialog, kControllerIdEdit).c_str());
}

}  // namespace

INT_PTR CALLBACK optionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      showFields(dialog, *appStateOf(GetParent(dialog)));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        storeFields(dialog, *appStateOf(GetParent(dialog)));
        EndDialog(dialog, 1);
      } else if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
      }
      return TRUE;
    case WM_DESTROY:
      return TRUE;
    default:
      return FALSE;
  }
}
