// Keeps the Wine desktop of a test prefix alive between test processes.
// Without a long-lived process holding a window, Wine ends its desktop
// process after every test and starts it again for the next, which costs
// about a second each time. Ended with the prefix's wineserver.
//
//   desktop-keeper.exe [READY_FILE]
//
// READY_FILE (a Windows path) is created once the keeper's window exists, so
// the desktop process has been started by the keeper, with the keeper's
// detached standard streams, and not by a test whose output a runner reads.
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  CreateWindowExA(0, "STATIC", "VYR-ETH test desktop keeper", 0, 0, 0, 1, 1, nullptr, nullptr,
                  instance, nullptr);
  if (commandLine != nullptr && commandLine[0] != '\0') {
    HANDLE ready = CreateFileA(commandLine, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready != INVALID_HANDLE_VALUE) CloseHandle(ready);
  }
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  return 0;
}
