// Entry point of vyr-eth.exe: registers the main window class, creates and
// shows the main window and runs the message loop with the accelerators.
#include <windows.h>

#include "app/main_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  if (!registerMainWindowClass(instance)) return 0;

  HWND window = createMainWindow(instance);
  if (window == nullptr) return 0;
  mainWindowHandle = window;
  ShowWindow(window, showCommand);
  UpdateWindow(window);

  HACCEL accelerators = LoadAcceleratorsA(instance, "AppAccel");
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0)) {
    if (!TranslateAcceleratorA(mainWindowHandle, accelerators, &message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  return static_cast<int>(message.wParam);
}
