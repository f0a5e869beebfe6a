// The main window procedure: creates and tears down the state record, asks
// before the station closes and dispatches the menu commands.
#include "app/main_window.h"

#include "app/app_state.h"
#include "app/settings_file.h"
#include "res/resource.h"

HWND mainWindowHandle = nullptr;

const char kMainWindowClass[] = "VOVEDEWndClass";

namespace {

LRESULT onCreate(HWND window) {
  AppState* state = new AppState();
  SetWindowLongA(window, GWL_USERDATA, reinterpret_cast<LONG>(state));
  loadSettings(window);
  if (state->backgroundBrush == nullptr)
    state->backgroundBrush = CreateSolidBrush(state->backgroundColor);
  SetClassLongA(window, GCL_HBRBACKGROUND, reinterpret_cast<LONG>(state->backgroundBrush));
  return 0;
}

LRESULT onDestroy(HWND window) {
  AppState* state = appStateOf(window);
  CloseHandle(state->readOverlapped.hEvent);
  CloseHandle(state->writeOverlapped.hEvent);
  if (state->terminalFont != nullptr) DeleteObject(state->terminalFont);
  saveSettings(window);
  PostQuitMessage(0);
  return 0;
}

LRESULT onClose(HWND window) {
  if (appStateOf(window)->promptOnExit &&
      MessageBoxA(window, "Are you sure you want to exit the VYR ETH Production test program?",
                  "Exit VYR ETH", MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return 0;
  DestroyWindow(window);
  return 0;
}

}  // namespace

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return onCreate(window);
    case WM_DESTROY:
      return onDestroy(window);
    case WM_CLOSE:
      return onClose(window);
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

bool registerMainWindowClass(HINSTANCE instance) {
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = 0;
  windowClass.lpfnWndProc = mainWindowProc;
  windowClass.cbClsExtra = 0;
  windowClass.cbWndExtra = 4;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_APP));
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszMenuName = "AppMenu";
  windowClass.lpszClassName = kMainWindowClass;
  windowClass.hIconSm = nullptr;
  return RegisterClassExA(&windowClass) != 0;
}

HWND createMainWindow(HINSTANCE instance) {
  return CreateWindowExA(0, kMainWindowClass, "VYR-ETH - Unconnected", WS_OVERLAPPEDWINDOW,
                         CW_USEDEFAULT, CW_USEDEFAULT, 560, 640, nullptr, nullptr, instance,
                         nullptr);
}
