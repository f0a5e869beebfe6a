// Answers a message box of this process from a second thread, the way an
// operator would: waits for the box with the given caption, reads its text
// and whether its owner window was visible, then presses a button.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

class MessageBoxAnswerer {
 public:
  // button: the id to press (IDOK, IDYES, IDNO, IDCANCEL).
  MessageBoxAnswerer(const char* caption, int button, DWORD timeoutMs = 10000);
  ~MessageBoxAnswerer();

  // Waits for the answering thread; true when a box was found and answered.
  bool wait();

  bool answered() const { return answered_; }
  const std::string& text() const { return text_; }
  HWND owner() const { return owner_; }
  bool ownerWasVisible() const { return ownerVisible_; }

 private:
  void run(DWORD timeoutMs);

  std::string caption_;
  int button_;
  std::thread thread_;
  std::atomic<bool> answered_{false};
  std::string text_;
  HWND owner_ = nullptr;
  bool ownerVisible_ = false;
};

// A top-level dialog-class window of this process with that caption, or null.
HWND findOwnDialog(const char* caption);
