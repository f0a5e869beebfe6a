// The options dialog: shows the record's general flags, folders and
// controller settings, and stores what the operator typed on OK. It accepts
// any text: folders and the address are stored as typed.
#include "app/options_dialog.h"

#include <string>

#include "app/options_fields.h"
#include "res/options_ids.h"
#include "state/app_state.h"

namespace {

struct TextField {
  int editId;
  std::string& (*field)(AppState& state);
};

// In the order the fields are read on OK.
const TextField kTextFields[] = {
    {IDC_EXE_PATH, [](AppState& s) -> std::string& { return s.folders.exePath; }},
    {IDC_CONFIG_PATH, [](AppState& s) -> std::string& { return s.folders.configPath; }},
    {IDC_FPGA_PATH, [](AppState& s) -> std::string& { return s.folders.fpgaPath; }},
    {IDC_MACRO_PATH, [](AppState& s) -> std::string& { return s.folders.macroPath; }},
    {IDC_RTEMS_PATH, [](AppState& s) -> std::string& { return s.folders.rtemsPath; }},
    {IDC_CONTROLLER_IP, [](AppState& s) -> std::string& { return s.options.controllerIp; }},
};

// An edit's text, read into a path-sized buffer.
std::string editText(HWND dialog, int editId) {
  char text[MAX_PATH] = {};
  GetWindowTextA(GetDlgItem(dialog, editId), text, sizeof text);
  return text;
}

void showFields(HWND dialog, AppState& state) {
  CheckDlgButton(dialog, IDC_PROMPT_ON_EXIT,
                 state.options.promptOnExit ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_DEVELOPER_MODE,
                 state.options.developerMode ? BST_CHECKED : BST_UNCHECKED);
  for (const TextField& text : kTextFields)
    SetWindowTextA(GetDlgItem(dialog, text.editId), text.field(state).c_str());
  SetWindowTextA(GetDlgItem(dialog, IDC_CONTROLLER_ID),
                 std::to_string(state.options.controllerId).c_str());
}

void storeFields(HWND dialog, AppState& state) {
  state.options.promptOnExit = IsDlgButtonChecked(dialog, IDC_PROMPT_ON_EXIT) != 0;
  state.options.developerMode = IsDlgButtonChecked(dialog, IDC_DEVELOPER_MODE) != 0;
  for (const TextField& text : kTextFields) text.field(state) = editText(dialog, text.editId);
  state.options.controllerId = controllerIdFromText(editText(dialog, IDC_CONTROLLER_ID).c_str());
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
