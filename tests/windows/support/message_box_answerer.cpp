// Answering message boxes of the test's own process (see the header).
#include "support/message_box_answerer.h"

namespace message_box_answerer {

using shown_box::findOwnDialog;
using shown_box::loadBoxIcons;
using shown_box::readShownBox;

// Delegates to the list form with a single answer.
MessageBoxAnswerer::MessageBoxAnswerer(const char* caption, int button, DWORD timeoutMs)
    : MessageBoxAnswerer(std::vector<Answer>{{caption, button}}, timeoutMs) {}

MessageBoxAnswerer::MessageBoxAnswerer(std::vector<Answer> answers, DWORD timeoutMs)
    : answers_(std::move(answers)) {
  loadBoxIcons();
  // The thread starts after answers_ is filled. seen_ is written only by that thread and is meant
  // to be read after wait() has joined it.
  thread_ = std::thread([this, timeoutMs] { run(timeoutMs); });
}

MessageBoxAnswerer::~MessageBoxAnswerer() { wait(); }

bool MessageBoxAnswerer::wait() {
  if (thread_.joinable()) thread_.join();
  // run stops at the first box that fails to appear. With three answers and no second box, seen_
  // holds one entry and the result is false.
  return seen_.size() == answers_.size();
}

const MessageBoxAnswerer::Seen& MessageBoxAnswerer::first() const {
  // A default-constructed Seen is returned when no box was seen, so text(), owner() and
  // ownerWasVisible() still have something to read.
  static const Seen none;
  return seen_.empty() ? none : seen_.front();
}

void MessageBoxAnswerer::run(DWORD timeoutMs) {
  for (const Answer& answer : answers_) {
    const DWORD start = GetTickCount();
    HWND box = nullptr;
    // Each answer gets its whole time-out, counted from when the previous box was done with.
    while (box == nullptr && GetTickCount() - start < timeoutMs) {
      box = findOwnDialog(answer.caption.c_str());
      if (box == nullptr) Sleep(10);
    }
    if (box == nullptr) return;
    seen_.push_back(readShownBox(box));
    // SendMessageA returns only once the click has been handled. The wait below is then at most
    // 500 × 10 ms = 5 s.
    SendMessageA(GetDlgItem(box, answer.button), BM_CLICK, 0, 0);
    // Wait until the box is gone before looking for the next one.
    for (int i = 0; i < 500 && IsWindow(box); ++i) Sleep(10);
  }
}

}  // namespace message_box_answerer
