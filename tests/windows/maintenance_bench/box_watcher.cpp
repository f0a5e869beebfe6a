// Answering message boxes while a test runs (see the header).
#include "maintenance_bench/box_watcher.h"

#include <cstring>
#include <set>
#include <vector>

namespace {

struct BoxSearch {
  const char* caption;
  HWND found;
};

// Only the text of a visible dialog of this process is read: reading the
// text of a window of another thread sends it a message, and the test's
// own thread may be waiting for this one.
BOOL CALLBACK matchBox(HWND window, LPARAM parameter) {
  BoxSearch* search = reinterpret_cast<BoxSearch*>(parameter);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != GetCurrentProcessId()) return TRUE;
  char className[32] = {};
  GetClassNameA(window, className, sizeof className);
  if (strcmp(className, "#32770") != 0 || !IsWindowVisible(window)) return TRUE;
  char caption[256] = {};
  GetWindowTextA(window, caption, sizeof caption);
  if (strcmp(caption, search->caption) != 0) return TRUE;
  search->found = window;
  return FALSE;
}

HWND findBox(const char* caption) {
  BoxSearch search = {caption, nullptr};
  EnumWindows(matchBox, reinterpret_cast<LPARAM>(&search));
  return search.found;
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

// A system icon is one shared handle per process, but Wine may hand two
// threads that load it for the first time at the same moment two different
// handles: loading them once before any box shows keeps one handle each.
void loadBoxIcons() {
  for (const BoxIcon& candidate : kBoxIcons) LoadIconA(nullptr, candidate.icon);
}

}  // namespace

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

BoxWatcher::BoxWatcher(std::vector<std::string> captions, std::function<void()> whileShown)
    : captions_(std::move(captions)), whileShown_(std::move(whileShown)) {
  loadBoxIcons();
  thread_ = std::thread([this] { run(); });
}

BoxWatcher::~BoxWatcher() {
  stop_ = true;
  thread_.join();
}

std::vector<SeenBox> BoxWatcher::seen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return seen_;
}

void BoxWatcher::run() {
  while (!stop_) {
    for (const std::string& caption : captions_) {
      HWND box = findBox(caption.c_str());
      if (box == nullptr || answered_.count(box) != 0) continue;
      char text[2048] = {};
      GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        seen_.push_back({caption, text, GetWindow(box, GW_OWNER), shownStyle(box)});
      }
      answered_.insert(box);
      if (whileShown_) whileShown_();
      SendMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    }
    Sleep(10);
  }
}
