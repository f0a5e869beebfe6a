// Answering message boxes while a test runs (see the header).
#include "maintenance_bench/box_watcher.h"

#include <cstring>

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

}  // namespace

BoxWatcher::BoxWatcher(std::vector<std::string> captions) : captions_(std::move(captions)) {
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
        seen_.push_back({caption, text, GetWindow(box, GW_OWNER)});
      }
      answered_.insert(box);
      SendMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    }
    Sleep(10);
  }
}
