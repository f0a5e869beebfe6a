// Reading a shown message box (see the header).
#include "support/shown_box.h"

#include <cstring>
#include <set>
#include <vector>

namespace shown_box {

namespace {

struct Search {
  const char* caption;
  HWND found;
};

BOOL CALLBACK matchOwnDialog(HWND window, LPARAM parameter) {
  Search* search = reinterpret_cast<Search*>(parameter);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != GetCurrentProcessId()) return TRUE;
  // The class and visibility first: reading a window's text sends it a
  // message, which would wait for a thread of this process that may itself
  // be waiting for this one.
  char className[32] = {}, caption[256] = {};
  GetClassNameA(window, className, sizeof className);
  if (strcmp(className, "#32770") != 0 || !IsWindowVisible(window)) return TRUE;
  GetWindowTextA(window, caption, sizeof caption);
  if (strcmp(caption, search->caption) == 0) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK collectControl(HWND control, LPARAM parameter) {
  reinterpret_cast<std::vector<HWND>*>(parameter)->push_back(control);
  return TRUE;
}

struct BoxIcon {
  LPCSTR icon;
  UINT flag;
};
const BoxIcon kBoxIcons[] = {{IDI_HAND, MB_ICONERROR},
                             {IDI_EXCLAMATION, MB_ICONWARNING},
                             {IDI_ASTERISK, MB_ICONINFORMATION},
                             {IDI_QUESTION, MB_ICONQUESTION}};

}  // namespace

HWND findOwnDialog(const char* caption) {
  Search search = {caption, nullptr};
  EnumWindows(matchOwnDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A system icon is one shared handle per process, but Wine may hand two
// threads that load it for the first time at the same moment two different
// handles: loading them once before any box shows keeps one handle each.
void loadBoxIcons() {
  for (const BoxIcon& candidate : kBoxIcons) LoadIconA(nullptr, candidate.icon);
}

UINT shownStyle(HWND box) {
  std::vector<HWND> controls;
  EnumChildWindows(box, collectControl, reinterpret_cast<LPARAM>(&controls));
  UINT icon = 0;
  std::set<int> buttons;
  for (HWND control : controls) {
    if (!IsWindowVisible(control)) continue;
    char className[32] = {};
    GetClassNameA(control, className, sizeof className);
    const LONG style = GetWindowLongA(control, GWL_STYLE);
    if (lstrcmpiA(className, "Static") == 0 && (style & SS_TYPEMASK) == SS_ICON) {
      const HICON shown = reinterpret_cast<HICON>(SendMessageA(control, STM_GETICON, 0, 0));
      for (const BoxIcon& candidate : kBoxIcons)
        if (shown != nullptr && shown == LoadIconA(nullptr, candidate.icon)) icon = candidate.flag;
    } else if (lstrcmpiA(className, "Button") == 0) {
      buttons.insert(GetDlgCtrlID(control));
    }
  }
  UINT type = MB_TYPEMASK;
  if (buttons == std::set<int>{IDOK}) type = MB_OK;
  if (buttons == std::set<int>{IDOK, IDCANCEL}) type = MB_OKCANCEL;
  if (buttons == std::set<int>{IDYES, IDNO}) type = MB_YESNO;
  if (buttons == std::set<int>{IDYES, IDNO, IDCANCEL}) type = MB_YESNOCANCEL;
  return icon | type;
}

SeenBox readShownBox(HWND box) {
  SeenBox seen;
  char caption[256] = {}, text[2048] = {};
  GetWindowTextA(box, caption, sizeof caption);
  seen.caption = caption;
  // The message text is the box's static control with id 0xFFFF.
  GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
  seen.text = text;
  seen.owner = GetWindow(box, GW_OWNER);
  seen.ownerWasVisible = seen.owner != nullptr && IsWindowVisible(seen.owner);
  seen.style = shownStyle(box);
  return seen;
}

}  // namespace shown_box
