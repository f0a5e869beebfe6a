// Answers, from a second thread, every message box of this process with one
// of the given captions, pressing OK and recording what each said and
// showed; stops when destroyed. Running one around a call keeps a box the
// call did not promise from hanging the test, and shows that none appeared.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/shown_box.h"

namespace box_watcher {

class BoxWatcher {
 public:
  // `whileShown`, if given, runs while each box is up, before OK is pressed.
  explicit BoxWatcher(std::vector<std::string> captions = {"Error", "VYR-ETH Firmware"},
                      std::function<void()> whileShown = nullptr);
  ~BoxWatcher();
  BoxWatcher(const BoxWatcher&) = delete;
  BoxWatcher& operator=(const BoxWatcher&) = delete;

  std::vector<shown_box::SeenBox> seen() const;

 private:
  void run();

  std::vector<std::string> captions_;
  std::function<void()> whileShown_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<shown_box::SeenBox> seen_;
  std::set<HWND> answered_;
  std::thread thread_;
};

}  // namespace box_watcher
