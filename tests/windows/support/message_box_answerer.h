// Answers message boxes of this process from a second thread, the way an
// operator would: waits for each expected box in turn (by caption), reads
// what it shows (text, owner and whether that was visible, icon and
// buttons), then presses a button.
#pragma once

#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "support/shown_box.h"

namespace message_box_answerer {

class MessageBoxAnswerer {
 public:
  struct Answer {
    std::string caption;
    int button;  // IDOK, IDYES, IDNO, IDCANCEL
  };
  using Seen = shown_box::SeenBox;

  // One box.
  MessageBoxAnswerer(const char* caption, int button, DWORD timeoutMs = 10000);
  // Several boxes, expected in this order; each gets the whole time-out.
  explicit MessageBoxAnswerer(std::vector<Answer> answers, DWORD timeoutMs = 10000);
  ~MessageBoxAnswerer();

  // Waits for the answering thread; true when every expected box was found
  // and answered.
  bool wait();

  const std::vector<Seen>& seen() const { return seen_; }
  // The first box's findings.
  const std::string& text() const { return first().text; }
  HWND owner() const { return first().owner; }
  bool ownerWasVisible() const { return first().ownerWasVisible; }

 private:
  void run(DWORD timeoutMs);
  const Seen& first() const;

  std::vector<Answer> answers_;
  std::vector<Seen> seen_;
  std::thread thread_;
};

}  // namespace message_box_answerer
