// Drives the running station from outside, as an operator would: one
// request per line on standard input, one reply line on standard output
// ("ok[ value]" or "err what"). Windows are found by class or caption, dialog
// controls by id, message boxes by caption (their text is the static control
// 0xFFFF); CAPTION "main" names the main window itself, and a caption with
// blanks is written in double quotes. Texts in requests and replies use the
// escapes of driver_text.h (\r \n \t \\ \s \xHH).
//
// The verbs are one table, kVerbs below: each row its name, its handler and
// its help line; `help` answers with those lines (escaped, in one reply).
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

// The words of one request after its verb, read in order.
class Request {
 public:
  explicit Request(std::istringstream& in) : in_(in) {}

  // A caption, in double quotes when it holds blanks, then unescaped.
  std::string caption() {
    std::string text;
    in_ >> std::ws;
    if (in_.peek() == '"') {
      in_.get();
      std::getline(in_, text, '"');
    } else {
      in_ >> text;
    }
    return driver_text::driverUnescape(text);
  }
  // A whole number (0 when there is none).
  int number() {
    int value = 0;
    in_ >> value;
    return value;
  }
  std::string word() {
    std::string text;
    in_ >> text;
    return text;
  }
  // The rest of the line from its first non-blank, unescaped.
  std::string rest() {
    std::string text;
    in_ >> std::ws;
    std::getline(in_, text);
    return driver_text::driverUnescape(text);
  }

 private:
  std::istringstream& in_;
};

std::string ok(const std::string& value = "") { return value.empty() ? "ok" : "ok " + value; }
std::string okNumber(long long value) { return ok(std::to_string(value)); }
const char kNoControl[] = "err no such dialog or control";

// The main window.

std::string waitWindow(Request& r) {
  const std::string className = r.word();
  const int ms = r.number();
  if (!waitFor(ms,
               [&] { return (mainWindow = FindWindowA(className.c_str(), nullptr)) != nullptr; }))
    return "err no window of class " + className;
  return ok(std::to_string(reinterpret_cast<uintptr_t>(mainWindow)));
}

std::string waitGone(Request& r) {
  return waitFor(r.number(), [] { return !IsWindow(mainWindow); }) ? ok() : "err still there";
}

std::string title(Request&) { return ok(driver_text::driverEscape(windowText(mainWindow))); }

std::string command(Request& r) {
  PostMessageA(mainWindow, WM_COMMAND, r.number(), 0);
  return ok();
}

std::string type(Request& r) {
  for (unsigned char c : r.rest()) PostMessageA(mainWindow, WM_CHAR, c, 1);
  return ok();
}

std::string closeWindow(Request&) {
  PostMessageA(mainWindow, WM_CLOSE, 0, 0);
  return ok();
}

std::string endSession(Request& r) {
  const int ending = r.number();
  DWORD_PTR agreed = 0, ignored = 0;
  if (!SendMessageTimeoutA(mainWindow, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 10000,
                           &agreed))
    return "err no answer to WM_QUERYENDSESSION";
  if (!SendMessageTimeoutA(mainWindow, WM_ENDSESSION, ending != 0, ENDSESSION_LOGOFF, SMTO_NORMAL,
                           10000, &ignored))
    return "err no answer to WM_ENDSESSION";
  return okNumber(agreed);
}

// Dialogs and message boxes, by caption.

std::string waitDialog(Request& r) {
  const std::string caption = r.caption();
  return waitFor(r.number(), [&] { return dialog(caption) != nullptr; })
             ? ok()
             : "err no dialog " + driver_text::driverEscape(caption);
}

std::string gone(Request& r) {
  const std::string caption = r.caption();
  return waitFor(r.number(), [&] { return dialog(caption) == nullptr; })
             ? ok()
             : "err still there: " + driver_text::driverEscape(caption);
}

std::string count(Request& r) { return okNumber(dialogs(r.caption()).size()); }

std::string boxText(Request& r) {
  HWND box = dialog(r.caption());
  if (!box) return kNoControl;
  return ok(driver_text::driverEscape(windowText(GetDlgItem(box, 0xFFFF))));
}

std::string modules(Request& r) {
  HWND owner = dialog(r.caption());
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
std::string key(Request& r) {
  HWND box = dialog(r.caption());
  const int vk = r.number();
  if (!box) return kNoControl;
  PostMessageA(box, WM_KEYDOWN, vk, 1);
  PostMessageA(box, WM_KEYUP, vk, 0xC0000001);
  return ok();
}

std::string closeBox(Request& r) {
  HWND box = dialog(r.caption());
  if (!box) return kNoControl;
  PostMessageA(box, WM_SYSCOMMAND, SC_CLOSE, 0);
  return ok();
}

std::string moveWindow(Request& r) {
  HWND window = dialog(r.caption());
  const int x = r.number(), y = r.number();
  if (!window) return kNoControl;
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  RedrawWindow(window, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  return ok();
}

std::string openFile(Request& r) {
  HWND box = dialog(r.caption());
  const std::string path = r.rest();
  HWND name = box ? findNameBox(box) : nullptr;
  if (!name) return kNoControl;
  SendMessageA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
  PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  return ok();
}

// Controls of a dialog, by caption and id: onControl finds the control and
// answers kNoControl when there is none, so each of these gets a real one.

using ControlHandler = std::string (*)(Request&, HWND, int);

template <ControlHandler handler>
std::string onControl(Request& r) {
  const std::string caption = r.caption();
  const int id = r.number();
  HWND target = control(caption, id);
  return target ? handler(r, target, id) : kNoControl;
}

std::string click(Request&, HWND target, int) {
  PostMessageA(target, BM_CLICK, 0, 0);
  return ok();
}

std::string getText(Request&, HWND target, int) {
  return ok(driver_text::driverEscape(windowText(target)));
}

std::string setText(Request& r, HWND target, int) {
  const std::string text = r.rest();
  SendMessageA(target, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  return ok();
}

std::string getCheck(Request&, HWND target, int) {
  return okNumber(SendMessageA(target, BM_GETCHECK, 0, 0));
}

std::string setCheck(Request& r, HWND target, int) {
  SendMessageA(target, BM_SETCHECK, r.number(), 0);
  return ok();
}

std::string enabled(Request&, HWND target, int) { return ok(IsWindowEnabled(target) ? "1" : "0"); }

std::string style(Request&, HWND target, int) {
  return okNumber(GetWindowLongA(target, GWL_STYLE));
}

std::string windowClass(Request&, HWND target, int) {
  char name[64] = {};
  GetClassNameA(target, name, sizeof name);
  return ok(name);
}

// Read as wide text: across processes Wine hands ANSI list texts over cut to
// their first character.
std::string comboItems(Request&, HWND target, int) {
  const int items = static_cast<int>(SendMessageA(target, CB_GETCOUNT, 0, 0));
  std::string texts;
  for (int i = 0; i < items; ++i) {
    wchar_t wide[256] = {};
    SendMessageW(target, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(wide));
    char text[256] = {};
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    texts += std::string(i ? "|" : "") + text;
  }
  return ok(driver_text::driverEscape(texts));
}

std::string comboGet(Request&, HWND target, int) {
  return okNumber(SendMessageA(target, CB_GETCURSEL, 0, 0));
}

std::string comboSet(Request& r, HWND target, int id) {
  SendMessageA(target, CB_SETCURSEL, r.number(), 0);
  SendMessageA(GetParent(target), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(target));
  return ok();
}

std::string rect(Request&, HWND target, int) {
  RECT r;
  GetWindowRect(target, &r);
  MapWindowPoints(nullptr, GetParent(target), reinterpret_cast<POINT*>(&r), 2);
  return ok(std::to_string(r.left) + " " + std::to_string(r.top) + " " +
            std::to_string(r.right - r.left) + " " + std::to_string(r.bottom - r.top));
}

std::string help(Request&);

// The protocol: one row a verb, its handler (none for quit, which main
// handles) and its help line, the words after the verb and the answer.
struct Verb {
  const char* name;
  std::string (*handler)(Request&);
  const char* help;
};

const Verb kVerbs[] = {
    {"wait-window", waitWindow, "CLASS MS: waits for the station's main window -> ok HWND"},
    {"wait-gone", waitGone, "MS: waits until the main window has been destroyed -> ok"},
    {"title", title, "-> ok TITLE of the main window"},
    {"command", command, "ID: posts WM_COMMAND ID to the main window -> ok"},
    {"type", type, "TEXT: posts WM_CHAR for each byte to the main window -> ok"},
    {"close", closeWindow, ": posts WM_CLOSE to the main window -> ok"},
    {"end-session", endSession,
     "0|1: sends WM_QUERYENDSESSION, then WM_ENDSESSION with that wParam, as at log-off "
     "-> ok QUERY_RESULT"},
    {"wait-dialog", waitDialog, "CAPTION MS: waits for a dialog or message box -> ok"},
    {"gone", gone, "CAPTION MS: waits until no such dialog remains -> ok"},
    {"count", count, "CAPTION -> ok how many such dialogs exist now"},
    {"box-text", boxText, "CAPTION -> ok TEXT of a message box"},
    {"modules", modules, "CAPTION -> ok the modules loaded in that dialog's process, |-separated"},
    {"key", key, "CAPTION VK: posts a key press (27 Escape) to a dialog's message loop -> ok"},
    {"close-box", closeBox, "CAPTION: posts the close box's SC_CLOSE to a dialog -> ok"},
    {"move", moveWindow,
     "CAPTION X Y: moves a dialog (or main) to screen position X Y, repaints -> ok"},
    {"open-file", openFile,
     "CAPTION PATH: types PATH into a file-open dialog's name box and presses Open -> ok"},
    {"click", onControl<click>, "CAPTION ID: posts BM_CLICK to the control -> ok"},
    {"get-text", onControl<getText>, "CAPTION ID -> ok TEXT of the control"},
    {"set-text", onControl<setText>, "CAPTION ID TEXT: sets the control's text -> ok"},
    {"get-check", onControl<getCheck>, "CAPTION ID -> ok 0|1|2, the button's check state"},
    {"set-check", onControl<setCheck>, "CAPTION ID 0|1|2: sets the button's check state -> ok"},
    {"enabled", onControl<enabled>, "CAPTION ID -> ok 1 (enabled) or 0"},
    {"style", onControl<style>, "CAPTION ID -> ok the control's window style, in decimal"},
    {"class", onControl<windowClass>, "CAPTION ID -> ok the control's window class"},
    {"combo-items", onControl<comboItems>, "CAPTION ID -> ok a list's entries, |-separated"},
    {"combo-get", onControl<comboGet>, "CAPTION ID -> ok the selected index (-1: none)"},
    {"combo-set", onControl<comboSet>,
     "CAPTION ID INDEX: selects an entry and notifies the dialog -> ok"},
    {"rect", onControl<rect>,
     "CAPTION ID -> ok LEFT TOP WIDTH HEIGHT in the dialog's client pixels"},
    {"help", help, "-> ok these lines, escaped (\\n between them)"},
    {"quit", nullptr, ": ends the driver (no reply)"},
};

std::string help(Request&) {
  std::string lines;
  for (const Verb& verb : kVerbs)
    lines += std::string(lines.empty() ? "" : "\n") + verb.name + (verb.help[0] == ':' ? "" : " ") +
             verb.help;
  return ok(driver_text::driverEscape(lines));
}

const Verb* findVerb(const std::string& name) {
  for (const Verb& verb : kVerbs)
    if (name == verb.name) return &verb;
  return nullptr;
}

}  // namespace

int main() {
  std::string line;
  std::cout << "ok ready" << std::endl;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::istringstream in(line);
    std::string name;
    in >> name;
    const Verb* verb = findVerb(name);
    if (verb && !verb->handler) break;  // quit
    Request request(in);
    std::cout << (verb ? verb->handler(request) : "err unknown request " + name) << std::endl;
  }
  return 0;
}
