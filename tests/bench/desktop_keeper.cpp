// Keeps the Wine desktop of a test prefix alive between test processes.
// Without a long-lived process holding a window, Wine ends its desktop
// process after every test and starts it again for the next, which costs
// about a second each time. Ended with the prefix's wineserver.
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  CreateWindowExA(0, "STATIC", "VYR-ETH test desktop keeper", 0, 0, 0, 1, 1, nullptr, nullptr,
                  instance, nullptr);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  return 0;
}
