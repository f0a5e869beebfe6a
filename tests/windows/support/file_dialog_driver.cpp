// Driving the file-open dialog (see the header). The name box is the Edit
// inside ComboBoxEx32 > ComboBox; the file types are the combo box cmb1.
#include "support/file_dialog_driver.h"

#include <commdlg.h>
#include <dlgs.h>

namespace file_dialog_driver {

namespace {

struct OpenDialogSearch {
  HWND found = nullptr;
};

bool hasClass(HWND window, const char* name) {
  char className[64] = {};
  GetClassNameA(window, className, sizeof className);
  return lstrcmpiA(className, name) == 0;
}

BOOL CALLBACK matchNameEdit(HWND window, LPARAM parameter) {
  HWND parent = GetParent(window);
  if (hasClass(window, "Edit") && hasClass(parent, "ComboBox") &&
      hasClass(GetParent(parent), "ComboBoxEx32")) {
    *reinterpret_cast<HWND*>(parameter) = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK matchOpenDialog(HWND window, LPARAM parameter) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != GetCurrentProcessId() || !IsWindowVisible(window) || !hasClass(window, "#32770"))
    return TRUE;
  HWND edit = nullptr;
  EnumChildWindows(window, matchNameEdit, reinterpret_cast<LPARAM>(&edit));
  if (edit == nullptr) return TRUE;
  reinterpret_cast<OpenDialogSearch*>(parameter)->found = window;
  return FALSE;
}

BOOL CALLBACK closeOwnPopup(HWND window, LPARAM dialog) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == GetCurrentProcessId() && window != reinterpret_cast<HWND>(dialog) &&
      IsWindowVisible(window) && hasClass(window, "#32770"))
    PostMessageA(window, WM_CLOSE, 0, 0);
  return TRUE;
}

std::string windowText(HWND window) {
  char text[MAX_PATH * 2] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

std::string comboItem(HWND combo, LRESULT index) {
  char text[256] = {};
  if (index >= 0) SendMessageA(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
  return text;
}

}  // namespace

FileDialogDriver::FileDialogDriver(std::string pathToChoose, DWORD timeoutMs)
    : path_(std::move(pathToChoose)) {
  thread_ = std::thread([this, timeoutMs] { run(timeoutMs); });
}

FileDialogDriver::~FileDialogDriver() { finish(); }

const DialogView& FileDialogDriver::finish() {
  stop_ = true;
  return view();
}

const DialogView& FileDialogDriver::view() {
  if (thread_.joinable()) thread_.join();
  return view_;
}

void FileDialogDriver::run(DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  OpenDialogSearch search;
  while (search.found == nullptr && !stop_ && GetTickCount() - start < timeoutMs) {
    EnumWindows(matchOpenDialog, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) Sleep(20);
  }
  if (search.found == nullptr) return;
  HWND dialog = search.found;
  // The dialog is shown once it has filled its lists and its name box.
  HWND nameEdit = nullptr;
  for (const DWORD found = GetTickCount(); GetTickCount() - found < 5000; Sleep(10)) {
    EnumChildWindows(dialog, matchNameEdit, reinterpret_cast<LPARAM>(&nameEdit));
    if (IsWindowVisible(dialog) && nameEdit != nullptr &&
        SendMessageA(GetDlgItem(dialog, cmb1), CB_GETCOUNT, 0, 0) > 0)
      break;
  }

  view_.found = true;
  view_.caption = windowText(dialog);
  char folder[MAX_PATH] = {};
  SendMessageA(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder));
  view_.folder = folder;
  view_.fileName = windowText(nameEdit);
  HWND types = GetDlgItem(dialog, cmb1);
  view_.filter = comboItem(types, SendMessageA(types, CB_GETCURSEL, 0, 0));
  const LRESULT count = SendMessageA(types, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) view_.filterList += (i == 0 ? "" : "|") + comboItem(types, i);

  if (path_.empty()) {
    SendMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    return;
  }
  SendMessageA(nameEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path_.c_str()));
  // Posted: a refused path shows a box from inside the click, which a sent
  // click would wait for.
  PostMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);

  // A path the dialog refuses leaves it open (with a box of its own above
  // it): close whatever is open so the call under test returns.
  const DWORD clicked = GetTickCount();
  while (IsWindow(dialog) && GetTickCount() - clicked < 3000) Sleep(20);
  if (!IsWindow(dialog)) return;
  view_.refused = true;
  EnumWindows(closeOwnPopup, reinterpret_cast<LPARAM>(dialog));
  // Until the dialog takes input again (its box gone), at most 3 s.
  for (const DWORD closed = GetTickCount(); GetTickCount() - closed < 3000; Sleep(10))
    if (IsWindowEnabled(dialog)) break;
  PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

}  // namespace file_dialog_driver
