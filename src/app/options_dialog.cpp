// The options dialog: shows the record's general flags, folders and
// controller settings, and stores what the operator typed on OK. It accepts
// any text: folders and the address are stored as typed.
#include "app/options_dialog.h"

#include <string>

#include "app/app_state.h"
#include "app/options_fields.h"
#include "res/options_ids.h"

namespace {

struct TextField {
  int editId;
  std::string AppState::*field;
};

// In the order the fields are read on OK.
const TextField kTextFields[] = {
    {IDC_EXE_PATH, &AppState::exePath},       {IDC_CONFIG_PATH, &AppState::configPath},
    {IDC_FPGA_PATH, &AppState::fpgaPath},     {IDC_MACRO_PATH, &AppState::macroPath},
    {IDC_RTEMS_PATH, &AppState::rtemsPath},   {IDC_CONTROLLER_IP, &AppState::controllerIp},
};

// An edit's text, read into a path-sized buffer.
std::string editText(HWND dialog, int editId) {
  char text[MAX_PATH] = {};
  GetWindowTextA(GetDlgItem(dialog, editId), text, sizeof text);
  return text;
}

void showFields(HWND dialog, const AppState& state) {
  CheckDlgButton(dialog, IDC_PROMPT_ON_EXIT, state.promptOnExit ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_DEVELOPER_MODE, state.developerMode ? BST_CHECKED : BST_UNCHECKED);
  for (const TextField& text : kTextFields)
    SetWindowTextA(GetDlgItem(dialog, text.editId), (state.*text.field).c_str());
  SetWindowTextA(GetDlgItem(dialog, IDC_CONTROLLER_ID), std::to_string(state.controllerId).c_str());
}

void storeFields(HWND dialog, AppState& state) {
  state.promptOnExit = IsDlgButtonChecked(dialog, IDC_PROMPT_ON_EXIT) != 0;
  state.developerMode = IsDlgButtonChecked(dialog, IDC_DEVELOPER_MODE) != 0;
  for (const TextField& text : kTextFields) state.*text.field = editText(dialog, text.editId);
  state.controllerId = controllerIdFromText(editText(dialog, IDC_CONTROLLER_ID).c_str());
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
