// Helpers of the production dialog tests: the lamp window class, the button
// type masks of their template tables (support/dialog_layout.h), and an
// operator thread that works a modal dialog while the test thread shows it.
// Header only: the test program names the lamp library (VYR_KVDLG_PATH).
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/dialog_layout.h"
#include "support/scratch_folder.h"
#include "support/shown_box.h"

namespace production_dialogs {

constexpr char kLampClass[] = "KVDLG_LEDWindowClass";

// The stand-in lamp used while kvdlg32.dll is not built: it keeps the state
// given by BM_SETCHECK and returns it on BM_GETCHECK.
inline LRESULT CALLBACK standInLampProc(HWND lamp, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == BM_SETCHECK) {
    SetWindowLongPtrA(lamp, GWLP_USERDATA, static_cast<LONG_PTR>(wParam));
    return 0;
  }
  if (message == BM_GETCHECK) return GetWindowLongPtrA(lamp, GWLP_USERDATA);
  return DefWindowProcA(lamp, message, wParam, lParam);
}

// The simulation library's path in this build tree, as Wine sees it.
inline std::string dialogsLibraryPath() { return scratch_folder::windowsPath(VYR_KVDLG_PATH); }

// Makes the lamp class available the way the station gets it: by loading
// kvdlg32.dll. Says where the class came from; an empty text means the
// library is there but did not register the class.
inline std::string provideLampClass() {
  WNDCLASSEXA found = {};
  found.cbSize = sizeof found;
  const std::string library = dialogsLibraryPath();
  if (GetFileAttributesA(library.c_str()) != INVALID_FILE_ATTRIBUTES) {
    LoadLibraryExA(library.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    return GetClassInfoExA(GetModuleHandleA(nullptr), kLampClass, &found) ? "kvdlg32.dll" : "";
  }
  if (!GetClassInfoExA(GetModuleHandleA(nullptr), kLampClass, &found)) {
    WNDCLASSEXA lamp = {};
    lamp.cbSize = sizeof lamp;
    lamp.lpfnWndProc = standInLampProc;
    lamp.hInstance = GetModuleHandleA(nullptr);
    lamp.lpszClassName = kLampClass;
    RegisterClassExA(&lamp);
  }
  return "the test's stand-in (kvdlg32.dll is not built in this tree)";
}

constexpr DWORD kTypeMask = 0x0F;  // the button type bits
constexpr DWORD kGroupAndType = WS_GROUP | 0x0F;

// Shows a modal dialog on this thread (`open` returns when it has ended)
// while `work` gets it from a second thread, found by its caption. A dialog
// still open when `work` is done is closed by its close box, so the test
// never hangs; `found` tells whether the dialog appeared within 5 s.
struct ModalRun {
  INT_PTR result = -1;
  bool found = false;
};

inline ModalRun runModal(const char* caption, const std::function<INT_PTR()>& open,
                         const std::function<void(HWND)>& work) {
  ModalRun run;
  const DWORD start = GetTickCount();
  std::thread operatorThread([&] {
    HWND dialog = nullptr;
    while (dialog == nullptr && GetTickCount() - start < 5000) {
      dialog = shown_box::findOwnDialog(caption);
      if (dialog == nullptr) Sleep(2);
    }
    if (dialog == nullptr) return;
    run.found = true;
    work(dialog);
    for (int i = 0; i < 500 && IsWindow(dialog) && IsWindowVisible(dialog); ++i) {
      if (i == 0) PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
      Sleep(10);
    }
  });
  run.result = open();
  operatorThread.join();
  return run;
}

// What an operator does to a dialog, from the operator thread.
inline void click(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
inline void pressEscape(HWND dialog) {
  PostMessageA(GetDlgItem(dialog, IDOK), WM_KEYDOWN, VK_ESCAPE, 0);
}
inline void pressCloseBox(HWND dialog) { PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }

// The id of the control that has the keyboard focus in the dialog's thread
// (0 when none of its controls has it); for the operator thread.
inline int focusedControlId(HWND dialog) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info)) return 0;
  if (info.hwndFocus == nullptr || GetParent(info.hwndFocus) != dialog) return 0;
  return GetDlgCtrlID(info.hwndFocus);
}

// Waits (at most 5 s) until the dialog has ended.
inline bool waitUntilClosed(HWND dialog) {
  for (int i = 0; i < 500; ++i) {
    if (!IsWindow(dialog) || !IsWindowVisible(dialog)) return true;
    Sleep(10);
  }
  return false;
}

}  // namespace production_dialogs
