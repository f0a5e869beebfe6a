// Answering message boxes of the test's own process (see the header).
#include "support/message_box_answerer.h"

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
  char className[32] = {}, caption[256] = {};
  GetClassNameA(window, className, sizeof className);
  GetWindowTextA(window, caption, sizeof caption);
  if (strcmp(className, "#32770") == 0 && strcmp(caption, search->caption) == 0 &&
      IsWindowVisible(window)) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

HWND findOwnDialog(const char* caption) {
  Search search = {caption, nullptr};
  EnumWindows(matchOwnDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

MessageBoxAnswerer::MessageBoxAnswerer(const char* caption, int button, DWORD timeoutMs)
    : caption_(caption), button_(button) {
  thread_ = std::thread([this, timeoutMs] { run(timeoutMs); });
}

MessageBoxAnswerer::~MessageBoxAnswerer() { wait(); }

bool MessageBoxAnswerer::wait() {
  if (thread_.joinable()) thread_.join();
  return answered_;
}

void MessageBoxAnswerer::run(DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < timeoutMs) {
    HWND box = findOwnDialog(caption_.c_str());
    if (box != nullptr) {
      // The message text is the box's static control with id 0xFFFF.
      char text[1024] = {};
      GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
      text_ = text;
      owner_ = GetWindow(box, GW_OWNER);
      ownerVisible_ = owner_ != nullptr && IsWindowVisible(owner_);
      SendMessageA(GetDlgItem(box, button_), BM_CLICK, 0, 0);
      answered_ = true;
      return;
    }
    Sleep(10);
  }
}
