// Loading and saving the settings file, and autodetecting the station's
// folders (see settings_file.h).
#include "app/settings_file.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <string>

#include "app/app_state.h"
#include "app/settings_values.h"

const char kDefaultControllerIp[] = "192.168.100.100";

namespace {

const char kGeneral[] = "General";
const char kPaths[] = "Paths";
const char kController[] = "Controller";
const char kWindow[] = "Window";
const char kSerialPort[] = "Serial Port";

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
  DWORD length = GetPrivateProfileStringA(section, key, fallback, &buffer[0], size,
                                          state.iniFilePath);
  buffer.resize(length);
  return buffer;
}

bool readFlag(const AppState& state, const char* section, const char* key, bool fallback) {
  return settings::readTruth(readText(state, section, key, "", 16).c_str(), fallback);
}

int readInt(const AppState& state, const char* section, const char* key, int fallback) {
  return static_cast<int>(GetPrivateProfileIntA(section, key, fallback, state.iniFilePath));
}

COLORREF readColour(const AppState& state, const char* key, COLORREF fallback) {
  return settings::readColour(readText(state, kWindow, key, "", 48).c_str(), fallback);
}

// The system error of the first key a save could not write; 0 while every
// key went in. Saves run on the window thread only.
DWORD firstSaveError = 0;
bool saveFailed = false;

void writeKey(const AppState& state, const char* section, const char* key, const char* value) {
  if (WritePrivateProfileStringA(section, key, value, state.iniFilePath) || saveFailed) return;
  saveFailed = true;
  firstSaveError = GetLastError();
}

void writeText(const AppState& state, const char* section, const char* key,
               const std::string& value) {
  writeKey(state, section, key, value.c_str());
}

void writeFlag(const AppState& state, const char* section, const char* key, bool value) {
  writeKey(state, section, key, settings::writeTruth(value));
}

void writeInt(const AppState& state, const char* section, const char* key, long long value) {
  writeText(state, section, key, std::to_string(value));
}

bool folderExists(const std::string& folder) { return PathFileExistsA(folder.c_str()) != FALSE; }

// The five working folders, in the order they are checked.
bool workingFoldersExist(const AppState& state) {
  return folderExists(state.exePath) && folderExists(state.configPath) &&
         folderExists(state.fpgaPath) && folderExists(state.macroPath) &&
         folderExists(state.rtemsPath);
}

}  // namespace

void computeSettingsFilePath(char (&path)[MAX_PATH]) {
  path[0] = '\0';
  typedef HRESULT(WINAPI * GetFolderPath)(HWND, int, HANDLE, DWORD, LPSTR);
  HMODULE shell = GetModuleHandleA("shell32");
  GetFolderPath getFolderPath =
      shell ? reinterpret_cast<GetFolderPath>(
                  reinterpret_cast<void*>(GetProcAddress(shell, "SHGetFolderPathA")))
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

  state.promptOnExit = readFlag(state, kGeneral, "PromptOnExit", true);
  state.developerMode = readFlag(state, kGeneral, "DeveloperMode", false);

  state.basePath = readText(state, kPaths, "BasePath", "");
  state.exePath = readText(state, kPaths, "ExePath", "");
  state.configPath = readText(state, kPaths, "ConfigPath", "");
  state.fpgaPath = readText(state, kPaths, "FpgaPath", "");
  state.macroPath = readText(state, kPaths, "MacroPath", "");
  state.rtemsPath = readText(state, kPaths, "RtemsPath", "");
  state.lastUsedPath = readText(state, kPaths, "LastUsedPath", "");

  if (!workingFoldersExist(state)) {
    int answer = MessageBoxA(
        mainWindow,
        "The application file path settings are not correct. Select \"Yes\" to try and "
        "autodetect the paths. If you select \"No\" you will need to go to \"Tools | Options\" "
        "and manually configure.",
        "Application Paths", MB_YESNO);
    if (answer == IDYES) autodetectPaths(mainWindow);
  }

  state.controllerIp = readText(state, kController, "IP", kDefaultControllerIp);
  state.controllerId = readInt(state, kController, "ID", 0);

  const int x = readInt(state, kWindow, "XPos", CW_USEDEFAULT);
  const int y = readInt(state, kWindow, "YPos", CW_USEDEFAULT);
  const int width = readInt(state, kWindow, "Width", 560);
  const int height = readInt(state, kWindow, "Height", 640);
  if (MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONULL) != nullptr)
    SetWindowPos(mainWindow, nullptr, x, y, width, height, SWP_NOZORDER);

  state.backgroundColor = readColour(state, "Background", kDefaultBackground);
  if (state.backgroundBrush != nullptr) {
    DeleteObject(state.backgroundBrush);
    state.backgroundBrush = nullptr;
  }
  state.foregroundColor = readColour(state, "Foreground", 0);

  state.autoWrap = readFlag(state, kSerialPort, "AutoWrap", true);
  state.baudRate = static_cast<uint32_t>(readInt(state, kSerialPort, "BaudRate", 38400));
  state.byteSize = static_cast<uint8_t>(readInt(state, kSerialPort, "ByteSize", 8));
  state.displayErrors = readFlag(state, kSerialPort, "DisplayErrors", true);
  state.flowControl = static_cast<uint8_t>(readInt(state, kSerialPort, "FlowControl", 0));
  state.localEcho = readFlag(state, kSerialPort, "LocalEcho", false);
  state.newLine = readFlag(state, kSerialPort, "NewLine", false);
  state.parity = static_cast<uint8_t>(readInt(state, kSerialPort, "Parity", 0));
  state.portNumber = static_cast<uint8_t>(readInt(state, kSerialPort, "Port", 1));
  state.stopBits = static_cast<uint8_t>(readInt(state, kSerialPort, "StopBits", 0));
  state.xonXoff = readFlag(state, kSerialPort, "XonXoff", false);
  return true;
}

bool saveSettings(HWND mainWindow) {
  const AppState& state = *appStateOf(mainWindow);
  saveFailed = false;
  firstSaveError = 0;

  writeFlag(state, kGeneral, "PromptOnExit", state.promptOnExit);
  writeFlag(state, kGeneral, "DeveloperMode", state.developerMode);

  writeText(state, kPaths, "BasePath", state.basePath);
  writeText(state, kPaths, "ExePath", state.exePath);
  writeText(state, kPaths, "ConfigPath", state.configPath);
  writeText(state, kPaths, "FpgaPath", state.fpgaPath);
  writeText(state, kPaths, "MacroPath", state.macroPath);
  writeText(state, kPaths, "RtemsPath", state.rtemsPath);
  writeText(state, kPaths, "LastUsedPath", state.lastUsedPath);

  writeText(state, kController, "IP", state.controllerIp);
  writeInt(state, kController, "ID", state.controllerId);

  // A minimised window's rectangle says nothing about where it was: the
  // previous placement stays in the file.
  if (!IsIconic(mainWindow)) {
    RECT r = {};
    GetWindowRect(mainWindow, &r);
    writeInt(state, kWindow, "XPos", r.left);
    writeInt(state, kWindow, "YPos", r.top);
    writeInt(state, kWindow, "Width", r.right - r.left);
    writeInt(state, kWindow, "Height", r.bottom - r.top);
  }
  writeText(state, kWindow, "Background", settings::writeColour(state.backgroundColor));
  writeText(state, kWindow, "Foreground", settings::writeColour(state.foregroundColor));

  writeFlag(state, kSerialPort, "AutoWrap", state.autoWrap);
  writeInt(state, kSerialPort, "BaudRate", state.baudRate);
  writeInt(state, kSerialPort, "ByteSize", state.byteSize);
  writeFlag(state, kSerialPort, "DisplayErrors", state.displayErrors);
  writeInt(state, kSerialPort, "FlowControl", state.flowControl);
  writeFlag(state, kSerialPort, "LocalEcho", state.localEcho);
  writeFlag(state, kSerialPort, "NewLine", state.newLine);
  writeInt(state, kSerialPort, "Parity", state.parity);
  writeInt(state, kSerialPort, "Port", state.portNumber);
  writeInt(state, kSerialPort, "StopBits", state.stopBits);
  writeFlag(state, kSerialPort, "XonXoff", state.xonXoff);

  // One box for the whole save, however many keys failed.
  if (!saveFailed) return true;
  const std::string text = "Unable to save the settings to " + std::string(state.iniFilePath) +
                           ", error: " + std::to_string(firstSaveError);
  MessageBoxA(mainWindow, text.c_str(), "Error", MB_ICONERROR | MB_OK);
  return false;
}

bool autodetectPaths(HWND owner) {
  AppState& state = *appStateOf(owner);

  // The network drive S: wins over the local drive C:.
  if (PathFileExistsA("s:\\zel"))
    state.basePath = "s:\\zel\\";
  else if (PathFileExistsA("c:\\zel"))
    state.basePath = "c:\\zel\\";

  state.exePath = state.basePath + "vovede_production\\";
  state.configPath = state.exePath + "config\\";
  state.fpgaPath = state.exePath + "fpga\\";
  state.macroPath = state.exePath + "macros\\";
  state.rtemsPath = state.exePath + "rtems\\";
  state.lastUsedPath = state.exePath;

  if (workingFoldersExist(state)) return true;

  state.basePath.clear();
  state.exePath.clear();
  state.configPath.clear();
  state.fpgaPath.clear();
  state.macroPath.clear();
  state.rtemsPath.clear();
  state.lastUsedPath.clear();
  MessageBoxA(owner,
              "Unable to autodetect the file paths. Go to \"Tools | Options\" and to manually "
              "configure the paths.",
              "Application Paths", MB_OK);
  return false;
}
