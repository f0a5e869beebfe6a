// Loading and saving the settings file, and autodetecting the station's
// folders (see settings_file.h). The keys that hold one field each come from
// the table in settings_table.cpp.
#include "app/settings_file.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <cstring>
#include <string>
#include <type_traits>

#include "app/settings_table.h"
#include "app/settings_values.h"
#include "state/app_state.h"
#include "win32/error_box.h"

namespace {

constexpr COLORREF kDefaultBackground = 0x00D0FDFF;  // red 255, green 253, blue 208

// Appends text to a zero-terminated path without overrunning its buffer.
void appendBounded(char (&path)[MAX_PATH], const char* text) {
  size_t used = strlen(path);
  while (*text != '\0' && used + 1 < MAX_PATH) path[used++] = *text++;
  path[used] = '\0';
}

std::string readText(const AppState& state, const char* section, const char* key,
                     const char* fallback, DWORD size = MAX_PATH) {
  std::string buffer(size, '\0');
  DWORD length =
      GetPrivateProfileStringA(section, key, fallback, &buffer[0], size, state.iniFilePath);
  buffer.resize(length);
  return buffer;
}

bool readFlag(const AppState& state, const char* section, const char* key, bool fallback) {
  return truthFromText(readText(state, section, key, "", 16).c_str(), fallback);
}

int readInt(const AppState& state, const char* section, const char* key, int fallback) {
  return static_cast<int>(GetPrivateProfileIntA(section, key, fallback, state.iniFilePath));
}

COLORREF readColour(const AppState& state, const char* key, COLORREF fallback) {
  return colourFromText(readText(state, kWindowSection, key, "", 48).c_str(), fallback);
}

// One save's outcome: whether a key could not be written, and the system
// error of the first such key. Every key is still tried after a failure.
struct SaveOutcome {
  bool failed = false;
  DWORD firstError = 0;
};

void writeKey(const AppState& state, SaveOutcome& outcome, const char* section, const char* key,
              const char* value) {
  if (WritePrivateProfileStringA(section, key, value, state.iniFilePath) || outcome.failed) return;
  outcome.failed = true;
  outcome.firstError = GetLastError();
}

void writeText(const AppState& state, SaveOutcome& outcome, const char* section, const char* key,
               const std::string& value) {
  writeKey(state, outcome, section, key, value.c_str());
}

void writeFlag(const AppState& state, SaveOutcome& outcome, const char* section, const char* key,
               bool value) {
  writeKey(state, outcome, section, key, truthText(value));
}

void writeInt(const AppState& state, SaveOutcome& outcome, const char* section, const char* key,
              long long value) {
  writeText(state, outcome, section, key, std::to_string(value));
}

// Reads one key of the table into its field, whose value so far is the
// key's default. An integer is read as the platform reads it and kept in the
// width of its field.
void loadKey(AppState& state, const SettingsKey& entry) {
  std::visit(
      [&](auto* field) {
        using Field = std::remove_pointer_t<decltype(field)>;
        if constexpr (std::is_same_v<Field, std::string>)
          *field = readText(state, entry.section, entry.key, field->c_str());
        else if constexpr (std::is_same_v<Field, bool>)
          *field = readFlag(state, entry.section, entry.key, *field);
        else
          *field = static_cast<Field>(
              readInt(state, entry.section, entry.key, static_cast<int>(*field)));
      },
      entry.field(state));
}

// Writes one key of the table from its field; every integer in plain signed
// decimal, as a 32-bit value.
void saveKey(AppState& state, SaveOutcome& outcome, const SettingsKey& entry) {
  std::visit(
      [&](auto* field) {
        using Field = std::remove_pointer_t<decltype(field)>;
        if constexpr (std::is_same_v<Field, std::string>)
          writeText(state, outcome, entry.section, entry.key, *field);
        else if constexpr (std::is_same_v<Field, bool>)
          writeFlag(state, outcome, entry.section, entry.key, *field);
        else
          writeInt(state, outcome, entry.section, entry.key, static_cast<int32_t>(*field));
      },
      entry.field(state));
}

// The table's keys of one section, in the table's order.
template <typename Visit>
void forEachKeyOf(const char* section, Visit visit) {
  for (const SettingsKey& entry : kSettingsKeys)
    if (std::strcmp(entry.section, section) == 0) visit(entry);
}

void loadSection(AppState& state, const char* section) {
  forEachKeyOf(section, [&](const SettingsKey& entry) { loadKey(state, entry); });
}

void saveSection(AppState& state, SaveOutcome& outcome, const char* section) {
  forEachKeyOf(section, [&](const SettingsKey& entry) { saveKey(state, outcome, entry); });
}

bool folderExists(const std::string& folder) { return PathFileExistsA(folder.c_str()) != FALSE; }

// The five working folders, in the order they are checked.
bool workingFoldersExist(const AppState& state) {
  return folderExists(state.folders.exePath) && folderExists(state.folders.configPath) &&
         folderExists(state.folders.fpgaPath) && folderExists(state.folders.macroPath) &&
         folderExists(state.folders.rtemsPath);
}

}  // namespace

void computeSettingsFilePath(char (&path)[MAX_PATH]) {
  path[0] = '\0';
  typedef HRESULT(WINAPI * GetFolderPath)(HWND, int, HANDLE, DWORD, LPSTR);
  HMODULE shell = GetModuleHandleA("shell32");
  GetFolderPath getFolderPath = shell ? reinterpret_cast<GetFolderPath>(reinterpret_cast<void*>(
                                            GetProcAddress(shell, "SHGetFolderPathA")))
                                      : nullptr;
  if (getFolderPath != nullptr &&
      getFolderPath(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path) >= 0) {
    appendBounded(path, "\\Kinetic Vector");
    CreateDirectoryA(path, nullptr);
    appendBounded(path, "\\Production");
    CreateDirectoryA(path, nullptr);
    appendBounded(path, "\\");
  } else {
    path[0] = '\0';
  }
  appendBounded(path, "vyr_eth.ini");
}

bool loadSettings(HWND mainWindow) {
  AppState& state = *appStateOf(mainWindow);
  // A record that names no file yet (every record but a test's) gets the
  // operator's one; saving uses the same path.
  if (state.iniFilePath[0] == '\0') computeSettingsFilePath(state.iniFilePath);

  loadSection(state, kGeneralSection);
  loadSection(state, kPathsSection);

  if (!workingFoldersExist(state)) {
    int answer = MessageBoxA(
        mainWindow,
        "The application file path settings are not correct. Select \"Yes\" to try and "
        "autodetect the paths. If you select \"No\" you will need to go to \"Tools | Options\" "
        "and manually configure.",
        "Application Paths", MB_YESNO);
    if (answer == IDYES) autodetectPaths(mainWindow);
  }

  // A fresh record holds no controller address; a file without one gives
  // the station's default.
  state.options.controllerIp = kDefaultControllerIp;
  loadSection(state, kControllerSection);

  const int x = readInt(state, kWindowSection, "XPos", CW_USEDEFAULT);
  const int y = readInt(state, kWindowSection, "YPos", CW_USEDEFAULT);
  const int width = readInt(state, kWindowSection, "Width", 560);
  const int height = readInt(state, kWindowSection, "Height", 640);
  if (MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONULL) != nullptr)
    SetWindowPos(mainWindow, nullptr, x, y, width, height, SWP_NOZORDER);

  state.backgroundColor = readColour(state, "Background", kDefaultBackground);
  if (state.backgroundBrush != nullptr) {
    DeleteObject(state.backgroundBrush);
    state.backgroundBrush = nullptr;
  }
  state.foregroundColor = readColour(state, "Foreground", 0);

  loadSection(state, kSerialPortSection);
  return true;
}

bool saveSettings(HWND mainWindow) {
  AppState& state = *appStateOf(mainWindow);
  SaveOutcome outcome;

  saveSection(state, outcome, kGeneralSection);
  saveSection(state, outcome, kPathsSection);
  saveSection(state, outcome, kControllerSection);

  // A minimised window's rectangle says nothing about where it was: the
  // previous placement stays in the file.
  if (!IsIconic(mainWindow)) {
    RECT r = {};
    GetWindowRect(mainWindow, &r);
    writeInt(state, outcome, kWindowSection, "XPos", r.left);
    writeInt(state, outcome, kWindowSection, "YPos", r.top);
    writeInt(state, outcome, kWindowSection, "Width", r.right - r.left);
    writeInt(state, outcome, kWindowSection, "Height", r.bottom - r.top);
  }
  writeText(state, outcome, kWindowSection, "Background", colourText(state.backgroundColor));
  writeText(state, outcome, kWindowSection, "Foreground", colourText(state.foregroundColor));

  saveSection(state, outcome, kSerialPortSection);

  // One box for the whole save, however many keys failed.
  if (!outcome.failed) return true;
  const std::string text = "Unable to save the settings to " + std::string(state.iniFilePath) +
                           ", error: " + std::to_string(outcome.firstError);
  showErrorBox(mainWindow, text);
  return false;
}

bool autodetectPaths(HWND owner) {
  AppState& state = *appStateOf(owner);

  // The network drive S: wins over the local drive C:.
  if (PathFileExistsA("s:\\zel"))
    state.folders.basePath = "s:\\zel\\";
  else if (PathFileExistsA("c:\\zel"))
    state.folders.basePath = "c:\\zel\\";

  state.folders.exePath = state.folders.basePath + "vovede_production\\";
  state.folders.configPath = state.folders.exePath + "config\\";
  state.folders.fpgaPath = state.folders.exePath + "fpga\\";
  state.folders.macroPath = state.folders.exePath + "macros\\";
  state.folders.rtemsPath = state.folders.exePath + "rtems\\";
  state.folders.lastUsedPath = state.folders.exePath;

  if (workingFoldersExist(state)) return true;

  state.folders.basePath.clear();
  state.folders.exePath.clear();
  state.folders.configPath.clear();
  state.folders.fpgaPath.clear();
  state.folders.macroPath.clear();
  state.folders.rtemsPath.clear();
  state.folders.lastUsedPath.clear();
  MessageBoxA(owner,
              "Unable to autodetect the file paths. Go to \"Tools | Options\" and to manually "
              "configure the paths.",
              "Application Paths", MB_OK);
  return false;
}
