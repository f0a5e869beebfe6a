// Test helpers for the main window and the settings file (see the header).
#include "support/station_window.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/main_window.h"
#include "app/settings_file.h"

namespace station_window {

namespace {

LRESULT CALLBACK plainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

const char kPlainClass[] = "VyrTestRecordWindow";

}  // namespace

// The class is registered only when this module does not already have it, so repeated calls
// register it once.
void ensureMainWindowClass() {
  WNDCLASSEXA existing = {};
  existing.cbSize = sizeof existing;
  if (!GetClassInfoExA(GetModuleHandleA(nullptr), kMainWindowClass, &existing))
    registerMainWindowClass(GetModuleHandleA(nullptr));
}

HWND createHiddenMainWindow() {
  ensureMainWindowClass();
  return createMainWindow(GetModuleHandleA(nullptr));
}

HWND createQuietMainWindow(const std::string& extraSettings) {
  char iniPath[MAX_PATH];
  computeSettingsFilePath(iniPath);
  // The temporary stream is flushed and closed at the end of this statement, before the window's
  // WM_CREATE reads the file. The extra lines follow the [Paths] section, so they need their own
  // section header, or they land in [Paths].
  std::ofstream(iniPath, std::ios::binary)
      << "[General]\r\nPromptOnExit=false\r\n[Paths]\r\n"
         "ExePath=c:\\windows\\\r\nConfigPath=c:\\windows\\\r\n"
         "FpgaPath=c:\\windows\\\r\nMacroPath=c:\\windows\\\r\n"
         "RtemsPath=c:\\windows\\\r\n"
      << extraSettings;
  return createHiddenMainWindow();
}

void QuietMainWindowTest::open(const std::string& extraSettings) {
  window_ = createQuietMainWindow(extraSettings);
  // On failure the assertion returns from open and leaves state_ null; TearDown then skips the
  // destroy.
  ASSERT_NE(window_, nullptr);
  state_ = appStateOf(window_);
}

void QuietMainWindowTest::TearDown() {
  // IsWindow guards against a test that already destroyed the window itself.
  if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
}

RecordWindow::RecordWindow(const std::string& iniPath) {
  // Registered once for the process, before any thread creates such a window:
  // when two threads register and create at the same moment, Wine may fail
  // the creation with "class does not exist".
  static const ATOM plainClass = [] {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = plainWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kPlainClass;
    return RegisterClassExA(&windowClass);
  }();
  // Without WS_VISIBLE or ShowWindow, the window stays hidden.
  window_ = CreateWindowExA(0, kPlainClass, "record", WS_OVERLAPPEDWINDOW, 100, 100, 560, 640,
                            nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  // A constructor cannot report failure, so it prints the class atom and the error code, then
  // aborts the test program.
  if (plainClass == 0 || window_ == nullptr) {
    fprintf(stderr, "RecordWindow: no window (class %u, error %lu)\n", plainClass, GetLastError());
    abort();
  }
  state_ = new AppState();
  snprintf(state_->iniFilePath, sizeof state_->iniFilePath, "%s", iniPath.c_str());
  // The record is reached through the window's user data, the same way as the main window's.
  // RecordWindow owns it and frees it in its destructor.
  SetWindowLongA(window_, GWL_USERDATA, reinterpret_cast<LONG>(state_));
}

RecordWindow::~RecordWindow() {
  DestroyWindow(window_);
  CloseHandle(state_->port.readOverlapped.hEvent);
  CloseHandle(state_->port.writeOverlapped.hEvent);
  delete state_;
}

std::string iniValue(const std::string& iniPath, const char* section, const char* key) {
  char value[1024] = {};
  // The "<absent>" default tells a missing key apart from a key whose value is empty.
  GetPrivateProfileStringA(section, key, "<absent>", value, sizeof value, iniPath.c_str());
  return value;
}

void makeFolders(const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) std::filesystem::create_directories(folder);
}

void makeStationTree(const std::string& root, bool withRtems) {
  // The root must end with a backslash: "c:\\zel\\" gives "c:\\zel\\vovede_production\\config".
  const std::string production = root + "vovede_production\\";
  makeFolders({production + "config", production + "fpga", production + "macros"});
  if (withRtems) makeFolders({production + "rtems"});
}

}  // namespace station_window
