// Answering message boxes while a test runs (see the header).
#include "support/box_watcher.h"

namespace box_watcher {

using shown_box::findOwnDialog;
using shown_box::loadBoxIcons;
using shown_box::readShownBox;
using shown_box::SeenBox;

BoxWatcher::BoxWatcher(std::vector<std::string> captions, std::function<void()> whileShown)
    : captions_(std::move(captions)), whileShown_(std::move(whileShown)) {
  loadBoxIcons();
  // The thread starts only after every member it reads is set.
  thread_ = std::thread([this] { run(); });
}

BoxWatcher::~BoxWatcher() {
  // The loop sees stop_ only between passes, so join can wait through a whileShown_ call and one
  // 10 ms sleep.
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
      HWND box = findOwnDialog(caption.c_str());
      // answered_ keeps a box still closing after its OK from being recorded and pressed twice;
      // only this thread uses it, so it takes no lock.
      if (box == nullptr || answered_.count(box) != 0) continue;
      const SeenBox seen = readShownBox(box);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        seen_.push_back(seen);
      }
      answered_.insert(box);
      if (whileShown_) whileShown_();
      // BM_CLICK presses the box's OK button; SendMessageA returns once the box has handled it.
      SendMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    }
    Sleep(10);
  }
}

}  // namespace box_watcher
