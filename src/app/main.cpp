// Entry point of vyr-eth.exe: registers the main window class, creates and
// shows the main window and runs the message loop with the accelerators.
#include <windows.h>

#include "app/main_window.h"
#include "motionlib/motion_library.h"

namespace {

// Both libraries are needed in full; the message names the one that is not.
void showLibraryMessage(const char* library) {
  char text[160];
  wsprintfA(text, "This application requires version %d%d%d\nor later of the Kinetic Vector %s!", 4,
            0, 0, library);
  MessageBoxA(nullptr, text, "VYR-ETH Production Tests", MB_ICONERROR);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  if (!registerMainWindowClass(instance)) return 0;
  if (bindApiLibrary() != kBindOk) {
    showLibraryMessage("API");
    return 0;
  }
  if (bindDialogsLibrary() != kBindOk) {
    showLibraryMessage("Dialogs");
    return 0;
  }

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
