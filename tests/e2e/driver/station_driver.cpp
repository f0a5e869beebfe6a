// Drives the running station from outside, as an operator would: one
// request per line on standard input, one reply line on standard output
// ("ok[ value]" or "err what"). Windows are found by class or caption, dialog
// controls by id, message boxes by caption (their text is the static control
// 0xFFFF). Texts in requests and replies use the escapes \r \n \t \\ \xHH.
//
//   wait-window CLASS MS            main window of the station -> ok HWND
//   wait-gone MS                    the main window has been destroyed
//   title                           the main window's title
//   command ID                      posts WM_COMMAND ID to the main window
//   type TEXT                       posts WM_CHAR per byte to the main window
//   close                           posts WM_CLOSE to the main window
//   end-session 0|1                 sends WM_QUERYENDSESSION, then WM_ENDSESSION with that
//                                   wParam, as at log-off -> ok QUERY_RESULT
//   wait-dialog CAPTION MS          a dialog or message box -> ok
//   gone CAPTION MS                 waits until no such dialog remains
//   box-text CAPTION                the text of a message box
//   count CAPTION                   how many such dialogs exist now
//   click CAPTION ID                posts BM_CLICK to control ID
//   get-text CAPTION ID / set-text CAPTION ID TEXT
//   get-check CAPTION ID / set-check CAPTION ID 0|1
//   enabled CAPTION ID / style CAPTION ID / class CAPTION ID
//   combo-items CAPTION ID          the entries, separated by "|"
//   combo-get CAPTION ID            the selected index (-1: none)
//   combo-set CAPTION ID INDEX      selects an entry (and notifies the dialog)
//   rect CAPTION ID                 control rectangle in dialog client pixels
//   modules CAPTION                 the modules loaded in the process of that dialog, "|"-separated
//   open-file CAPTION PATH          types PATH into a file-open dialog's name box and presses Open
//   key CAPTION VK                  posts a key press (e.g. 27 Escape) to a dialog's message loop
//   close-box CAPTION               posts the close box's SC_CLOSE to a dialog
//   move CAPTION X Y                moves a dialog (or "main") to screen position X Y and repaints
//   it quit
// CAPTION "main" names the main window itself.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "driver_text.h"

namespace {

HWND mainWindow = nullptr;

struct Search {
  std::string caption;
  std::vector<HWND> found;
};

BOOL CALLBACK collectDialogs(HWND window, LPARAM parameter) {
  Search* search = reinterpret_cast<Search*>(parameter);
  char className[64] = {}, caption[256] = {};
  GetClassNameA(window, className, sizeof className);
  GetWindowTextA(window, caption, sizeof caption);
  if (strcmp(className, "#32770") == 0 && search->caption == caption && IsWindowVisible(window))
    search->found.push_back(window);
  return TRUE;
}

std::vector<HWND> dialogs(const std::string& caption) {
  Search search{caption, {}};
  EnumWindows(collectDialogs, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND dialog(const std::string& caption) {
  if (caption == "main") return mainWindow;
  std::vector<HWND> found = dialogs(caption);
  return found.empty() ? nullptr : found.front();
}

HWND control(const std::string& caption, int id) {
  HWND owner = dialog(caption);
  return owner ? GetDlgItem(owner, id) : nullptr;
}

// Read with room to spare, and again with more when the text filled the room:
// a title that grows between asking its length and reading it (the station
// sets it from another message) is then not cut short.
std::string windowText(HWND window) {
  size_t room = static_cast<size_t>(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0)) + 64;
  for (;;) {
    std::string text(room, '\0');
    const size_t copied = static_cast<size_t>(
        SendMessageA(window, WM_GETTEXT, room, reinterpret_cast<LPARAM>(&text[0])));
    if (copied + 1 < room) {
      text.resize(copied);
      return text;
    }
    room *= 2;
  }
}

template <typename Condition>
bool waitFor(int ms, Condition condition) {
  const DWORD start = GetTickCount();
  do {
    if (condition()) return true;
    Sleep(10);
  } while (static_cast<int>(GetTickCount() - start) < ms);
  return condition();
}

// The file name box of a file-open dialog: an Edit inside ComboBoxEx32 >
// ComboBox (or a plain Edit in older layouts).
BOOL CALLBACK findEdit(HWND window, LPARAM parameter) {
  char className[32] = {};
  GetClassNameA(window, className, sizeof className);
  if (strcmp(className, "Edit") == 0 && IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(parameter) = window;
    return FALSE;
  }
  return TRUE;
}

HWND findNameBox(HWND dialog) {
  HWND edit = nullptr;
  EnumChildWindows(dialog, findEdit, reinterpret_cast<LPARAM>(&edit));
  return edit;
}

std::string ok(const std::string& value = "") { return value.empty() ? "ok" : "ok " + value; }
const char kNoControl[] = "err no such dialog or control";

std::string handle(std::istringstream& in) {
  std::string verb;
  in >> verb;
  std::string caption, rest;
  int id = 0;
  auto readCaption = [&] {
    in >> std::ws;
    if (in.peek() == '"') {
      in.get();
      std::getline(in, caption, '"');
    } else {
      in >> caption;
    }
    caption = driver_text::driverUnescape(caption);
  };
  auto readRest = [&] {
    in >> std::ws;
    std::getline(in, rest);
    rest = driver_text::driverUnescape(rest);
  };

  if (verb == "wait-window") {
    std::string className;
    int ms = 0;
    in >> className >> ms;
    if (!waitFor(ms,
                 [&] { return (mainWindow = FindWindowA(className.c_str(), nullptr)) != nullptr; }))
      return "err no window of class " + className;
    return ok(std::to_string(reinterpret_cast<uintptr_t>(mainWindow)));
  }
  if (verb == "wait-gone") {
    int ms = 0;
    in >> ms;
    return waitFor(ms, [] { return !IsWindow(mainWindow); }) ? ok() : "err still there";
  }
  if (verb == "title") return ok(driver_text::driverEscape(windowText(mainWindow)));
  if (verb == "command") {
    in >> id;
    PostMessageA(mainWindow, WM_COMMAND, id, 0);
    return ok();
  }
  if (verb == "type") {
    readRest();
    for (unsigned char c : rest) PostMessageA(mainWindow, WM_CHAR, c, 1);
    return ok();
  }
  if (verb == "close") {
    PostMessageA(mainWindow, WM_CLOSE, 0, 0);
    return ok();
  }
  if (verb == "end-session") {
    int ending = 0;
    in >> ending;
    DWORD_PTR agreed = 0, ignored = 0;
    if (!SendMessageTimeoutA(mainWindow, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL,
                             10000, &agreed))
      return "err no answer to WM_QUERYENDSESSION";
    if (!SendMessageTimeoutA(mainWindow, WM_ENDSESSION, ending != 0, ENDSESSION_LOGOFF, SMTO_NORMAL,
                             10000, &ignored))
      return "err no answer to WM_ENDSESSION";
    return ok(std::to_string(agreed));
  }
  if (verb == "wait-dialog" || verb == "gone") {
    int ms = 0;
    readCaption();
    in >> ms;
    const bool present = verb == "wait-dialog";
    return waitFor(ms, [&] { return (dialog(caption) != nullptr) == present; })
               ? ok()
               : "err " + std::string(present ? "no dialog " : "still there: ") +
                     driver_text::driverEscape(caption);
  }
  if (verb == "count") {
    readCaption();
    return ok(std::to_string(dialogs(caption).size()));
  }
  if (verb == "box-text") {
    readCaption();
    HWND box = dialog(caption);
    if (!box) return kNoControl;
    return ok(driver_text::driverEscape(windowText(GetDlgItem(box, 0xFFFF))));
  }
  if (verb == "modules") {
    readCaption();
    HWND owner = dialog(caption);
    if (!owner) return kNoControl;
    DWORD pid = 0;
    GetWindowThreadProcessId(owner, &pid);
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
    if (snapshot == INVALID_HANDLE_VALUE) return "err no such process";
    MODULEENTRY32 module = {};
    module.dwSize = sizeof module;
    std::string names;
    for (BOOL more = Module32First(snapshot, &module); more; more = Module32Next(snapshot, &module))
      names += std::string(names.empty() ? "" : "|") + module.szModule;
    CloseHandle(snapshot);
    return ok(names);
  }

  // Keys go to the dialog itself: its modal loop turns Escape into IDCANCEL.
  if (verb == "key" || verb == "close-box") {
    readCaption();
    int key = 0;
    if (verb == "key") in >> key;
    HWND box = dialog(caption);
    if (!box) return kNoControl;
    if (verb == "close-box") {
      PostMessageA(box, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else {
      PostMessageA(box, WM_KEYDOWN, key, 1);
      PostMessageA(box, WM_KEYUP, key, 0xC0000001);
    }
    return ok();
  }

  if (verb == "move") {
    readCaption();
    int x = 0, y = 0;
    in >> x >> y;
    HWND window = dialog(caption);
    if (!window) return kNoControl;
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return ok();
  }

  if (verb == "open-file") {
    readCaption();
    readRest();
    HWND box = dialog(caption);
    HWND name = box ? findNameBox(box) : nullptr;
    if (!name) return kNoControl;
    SendMessageA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(rest.c_str()));
    PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    return ok();
  }

  readCaption();
  in >> id;
  HWND target = control(caption, id);
  if (!target) return kNoControl;
  if (verb == "click") {
    PostMessageA(target, BM_CLICK, 0, 0);
    return ok();
  }
  if (verb == "get-text") return ok(driver_text::driverEscape(windowText(target)));
  if (verb == "set-text") {
    readRest();
    SendMessageA(target, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(rest.c_str()));
    return ok();
  }
  if (verb == "get-check") return ok(std::to_string(SendMessageA(target, BM_GETCHECK, 0, 0)));
  if (verb == "set-check") {
    int value = 0;
    in >> value;
    SendMessageA(target, BM_SETCHECK, value, 0);
    return ok();
  }
  if (verb == "enabled") return ok(IsWindowEnabled(target) ? "1" : "0");
  if (verb == "style") return ok(std::to_string(GetWindowLongA(target, GWL_STYLE)));
  if (verb == "class") {
    char name[64] = {};
    GetClassNameA(target, name, sizeof name);
    return ok(name);
  }
  if (verb == "combo-items") {
    const int count = static_cast<int>(SendMessageA(target, CB_GETCOUNT, 0, 0));
    std::string items;
    // Read as wide text: across processes Wine hands ANSI list texts over
    // cut to their first character.
    for (int i = 0; i < count; ++i) {
      wchar_t wide[256] = {};
      SendMessageW(target, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(wide));
      char text[256] = {};
      WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
      items += std::string(i ? "|" : "") + text;
    }
    return ok(driver_text::driverEscape(items));
  }
  if (verb == "combo-get") return ok(std::to_string(SendMessageA(target, CB_GETCURSEL, 0, 0)));
  if (verb == "combo-set") {
    int index = 0;
    in >> index;
    SendMessageA(target, CB_SETCURSEL, index, 0);
    SendMessageA(GetParent(target), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(target));
    return ok();
  }
  if (verb == "rect") {
    RECT r;
    GetWindowRect(target, &r);
    MapWindowPoints(nullptr, GetParent(target), reinterpret_cast<POINT*>(&r), 2);
    return ok(std::to_string(r.left) + " " + std::to_string(r.top) + " " +
              std::to_string(r.right - r.left) + " " + std::to_string(r.bottom - r.top));
  }
  return "err unknown request " + verb;
}

}  // namespace

int main() {
  std::string line;
  std::cout << "ok ready" << std::endl;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line == "quit") break;
    std::istringstream in(line);
    std::cout << handle(in) << std::endl;
  }
  return 0;
}
