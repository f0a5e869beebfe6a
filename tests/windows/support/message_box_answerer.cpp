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

}  // namespace

HWND findOwnDialog(const char* caption) {
  Search search = {caption, nullptr};
  EnumWindows(matchOwnDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

MessageBoxAnswerer::MessageBoxAnswerer(const char* caption, int button, DWORD timeoutMs)
    : MessageBoxAnswerer(std::vector<Answer>{{caption, button}}, timeoutMs) {}

MessageBoxAnswerer::MessageBoxAnswerer(std::vector<Answer> answers, DWORD timeoutMs)
    : answers_(std::move(answers)) {
  thread_ = std::thread([this, timeoutMs] { run(timeoutMs); });
}

MessageBoxAnswerer::~MessageBoxAnswerer() { wait(); }

bool MessageBoxAnswerer::wait() {
  if (thread_.joinable()) thread_.join();
  return seen_.size() == answers_.size();
}

const MessageBoxAnswerer::Seen& MessageBoxAnswerer::first() const {
  static const Seen none;
  return seen_.empty() ? none : seen_.front();
}

void MessageBoxAnswerer::run(DWORD timeoutMs) {
  for (const Answer& answer : answers_) {
    const DWORD start = GetTickCount();
    HWND box = nullptr;
    while (box == nullptr && GetTickCount() - start < timeoutMs) {
      box = findOwnDialog(answer.caption.c_str());
      if (box == nullptr) Sleep(10);
    }
    if (box == nullptr) return;
    Seen seen;
    seen.caption = answer.caption;
    // The message text is the box's static control with id 0xFFFF.
    char text[1024] = {};
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    seen.text = text;
    seen.owner = GetWindow(box, GW_OWNER);
    seen.ownerWasVisible = seen.owner != nullptr && IsWindowVisible(seen.owner);
    seen_.push_back(seen);
    SendMessageA(GetDlgItem(box, answer.button), BM_CLICK, 0, 0);
    // Wait until the box is gone before looking for the next one.
    for (int i = 0; i < 500 && IsWindow(box); ++i) Sleep(10);
  }
}
