// A window for the terminal tests: visible, of a class of its own, carrying a
// fresh state record and handing the terminal its messages through the same
// routing as the main window, without loading any settings. It records the sizes of the
// WM_SIZE messages it gets.
#pragma once

#include <windows.h>

#include <vector>

#include "serial/terminal.h"
#include "state/app_state.h"

namespace terminal_window {

class TerminalWindow {
 public:
  TerminalWindow(int width, int height) {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    if (!GetClassInfoExA(GetModuleHandleA(nullptr), kClass, &windowClass)) {
      windowClass.lpfnWndProc = procedure;
      windowClass.hInstance = GetModuleHandleA(nullptr);
      windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
      windowClass.lpszClassName = kClass;
      RegisterClassExA(&windowClass);
    }
    state_ = new AppState();
    window_ = CreateWindowExA(0, kClass, "terminal", WS_OVERLAPPEDWINDOW, 20, 20, width, height,
                              nullptr, nullptr, GetModuleHandleA(nullptr), this);
    ShowWindow(window_, SW_SHOWNOACTIVATE);
    pump();
  }
  ~TerminalWindow() {
    state_->port.connected = false;
    if (state_->caretShown) DestroyCaret();
    DestroyWindow(window_);
    CloseHandle(state_->port.readOverlapped.hEvent);
    CloseHandle(state_->port.writeOverlapped.hEvent);
    if (state_->terminalFont != nullptr) DeleteObject(state_->terminalFont);
    delete state_;
  }
  TerminalWindow(const TerminalWindow&) = delete;
  TerminalWindow& operator=(const TerminalWindow&) = delete;

  HWND hwnd() const { return window_; }
  AppState& state() const { return *state_; }
  const std::vector<SIZE>& sizes() const { return sizes_; }
  void clearSizes() { sizes_.clear(); }

  // Handles what is waiting, paints included.
  void pump() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    UpdateWindow(window_);
  }

 private:
  static constexpr const char* kClass = "VyrTerminalTestWindow";

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      auto* self =
          static_cast<TerminalWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
      SetWindowLongA(window, GWL_USERDATA, reinterpret_cast<LONG>(self->state_));
      SetPropA(window, "VyrTerminalTestWindow", self);
    }
    auto* self = static_cast<TerminalWindow*>(GetPropA(window, "VyrTerminalTestWindow"));
    if (message == WM_SIZE && self != nullptr)
      self->sizes_.push_back({LOWORD(lParam), HIWORD(lParam)});
    if (message == WM_NCDESTROY) RemovePropA(window, "VyrTerminalTestWindow");
    if (handleTerminalMessage(window, message, wParam, lParam)) return 0;
    return DefWindowProcA(window, message, wParam, lParam);
  }

  AppState* state_ = nullptr;
  HWND window_ = nullptr;
  std::vector<SIZE> sizes_;
};

}  // namespace terminal_window
