// The floor of the station's start-up and memory figures: the least a Win32
// program does to show a main window (register a class, create it, show it,
// run the message loop). Built twice: plain (floor-window.exe) and with the
// station's imports bound (floor-window-imports.exe: common dialogs, path
// helpers, multimedia timer), so that their libraries load at start as they
// do for the station. Ends on WM_CLOSE.
#include <windows.h>
#ifdef FLOOR_STATION_IMPORTS
#include <commdlg.h>
#include <mmsystem.h>
#include <shlwapi.h>
#endif

namespace {

LRESULT CALLBACK floorWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

#ifdef FLOOR_STATION_IMPORTS
// Never true at run time; the calls only make the linker import what the
// station imports from these libraries.
volatile bool neverTrue = false;
void bindStationImports() {
  if (!neverTrue) return;
  OPENFILENAMEA open = {};
  GetOpenFileNameA(&open);
  ChooseFontA(nullptr);
  PathFileExistsA("");
  PathRemoveFileSpecA(nullptr);
  timeBeginPeriod(1);
  timeSetEvent(1, 1, nullptr, 0, TIME_ONESHOT);
}
#endif

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
#ifdef FLOOR_STATION_IMPORTS
  bindStationImports();
#endif
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = floorWindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = "VyrFloorWindow";
  if (!RegisterClassExA(&windowClass)) return 1;
  HWND window = CreateWindowExA(0, "VyrFloorWindow", "Floor", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 700, 700, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  ShowWindow(window, showCommand);
  UpdateWindow(window);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}
