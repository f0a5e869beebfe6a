// Loading and saving the settings file, and autodetecting the station's
// folders (see settings_file.h).
#include "app/settings_file.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <string>

#include "app/settings_values.h"
#include "state/app_state.h"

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

void writeText(const AppState& state, const char* section, const char* key,
               const std::string& value) {
  WritePrivateProfileStringA(section, key, value.c_str(), state.iniFilePath);
}

void writeFlag(const AppState& state, const char* section, const char* key, bool value) {
  WritePrivateProfileStringA(section, key, settings::writeTruth(value), state.iniFilePath);
}

void writeInt(const AppState& state, const char* section, const char* key, long long value) {
  writeText(state, section, key, std::to_string(value));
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
  // A record that names no file yet (every record but a test's) gets the
  // operator's one; saving uses the same path.
  if (state.iniFilePath[0] == '\0') computeSettingsFilePath(state.iniFilePath);

  state.options.promptOnExit = readFlag(state, kGeneral, "PromptOnExit", true);
  state.options.developerMode = readFlag(state, kGeneral, "DeveloperMode", false);

  state.folders.basePath = readText(state, kPaths, "BasePath", "");
  state.folders.exePath = readText(state, kPaths, "ExePath", "");
  state.folders.configPath = readText(state, kPaths, "ConfigPath", "");
  state.folders.fpgaPath = readText(state, kPaths, "FpgaPath", "");
  state.folders.macroPath = readText(state, kPaths, "MacroPath", "");
  state.folders.rtemsPath = readText(state, kPaths, "RtemsPath", "");
  state.folders.lastUsedPath = readText(state, kPaths, "LastUsedPath", "");

  if (!workingFoldersExist(state)) {
    int answer = MessageBoxA(
        mainWindow,
        "The application file path settings are not correct. Select \"Yes\" to try and "
        "autodetect the paths. If you select \"No\" you will need to go to \"Tools | Options\" "
        "and manually configure.",
        "Application Paths", MB_YESNO);
    if (answer == IDYES) autodetectPaths(mainWindow);
  }

  state.options.controllerIp = readText(state, kController, "IP", kDefaultControllerIp);
  state.options.controllerId = readInt(state, kController, "ID", 0);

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

  state.terminal.autoWrap = readFlag(state, kSerialPort, "AutoWrap", true);
  state.line.baudRate = static_cast<uint32_t>(readInt(state, kSerialPort, "BaudRate", 38400));
  state.line.byteSize = static_cast<uint8_t>(readInt(state, kSerialPort, "ByteSize", 8));
  state.options.displayErrors = readFlag(state, kSerialPort, "DisplayErrors", true);
  state.line.flowControl = static_cast<uint8_t>(readInt(state, kSerialPort, "FlowControl", 0));
  state.options.localEcho = readFlag(state, kSerialPort, "LocalEcho", false);
  state.terminal.newLine = readFlag(state, kSerialPort, "NewLine", false);
  state.line.parity = static_cast<uint8_t>(readInt(state, kSerialPort, "Parity", 0));
  state.line.portNumber = static_cast<uint8_t>(readInt(state, kSerialPort, "Port", 1));
  state.line.stopBits = static_cast<uint8_t>(readInt(state, kSerialPort, "StopBits", 0));
  state.line.xonXoff = readFlag(state, kSerialPort, "XonXoff", false);
  return true;
}

bool saveSettings(HWND mainWindow) {
  const AppState& state = *appStateOf(mainWindow);

  writeFlag(state, kGeneral, "PromptOnExit", state.options.promptOnExit);
  writeFlag(state, kGeneral, "DeveloperMode", state.options.developerMode);

  writeText(state, kPaths, "BasePath", state.folders.basePath);
  writeText(state, kPaths, "ExePath", state.folders.exePath);
  writeText(state, kPaths, "ConfigPath", state.folders.configPath);
  writeText(state, kPaths, "FpgaPath", state.folders.fpgaPath);
  writeText(state, kPaths, "MacroPath", state.folders.macroPath);
  writeText(state, kPaths, "RtemsPath", state.folders.rtemsPath);
  writeText(state, kPaths, "LastUsedPath", state.folders.lastUsedPath);

  writeText(state, kController, "IP", state.options.controllerIp);
  writeInt(state, kController, "ID", state.options.controllerId);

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

  writeFlag(state, kSerialPort, "AutoWrap", state.terminal.autoWrap);
  writeInt(state, kSerialPort, "BaudRate", state.line.baudRate);
  writeInt(state, kSerialPort, "ByteSize", state.line.byteSize);
  writeFlag(state, kSerialPort, "DisplayErrors", state.options.displayErrors);
  writeInt(state, kSerialPort, "FlowControl", state.line.flowControl);
  writeFlag(state, kSerialPort, "LocalEcho", state.options.localEcho);
  writeFlag(state, kSerialPort, "NewLine", state.terminal.newLine);
  writeInt(state, kSerialPort, "Parity", state.line.parity);
  writeInt(state, kSerialPort, "Port", state.line.portNumber);
  writeInt(state, kSerialPort, "StopBits", state.line.stopBits);
  writeFlag(state, kSerialPort, "XonXoff", state.line.xonXoff);
  return true;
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
