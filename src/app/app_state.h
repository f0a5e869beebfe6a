// The one record of the running station: settings, folders, the serial
// connection and the terminal's screen and view. It belongs to the main
// window, which keeps its address in the window's user data; every operation
// is given the main window and finds the record there.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

constexpr int kTerminalColumns = 80;
constexpr int kTerminalRows = 40;

struct AppState {
  AppState();
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  bool autoWrap = true;
  COLORREF backgroundColor = 0x00FFFFFF;
  HBRUSH backgroundBrush = nullptr;
  uint32_t baudRate = 38400;
  uint8_t byteSize = 8;
  int32_t charWidth = 0;
  int32_t charHeight = 0;
  int32_t cursorColumn = 0;
  HANDLE comHandle = nullptr;
  // Read by the serial reader thread at every turn of its loop, cleared by
  // the window thread to end it.
  std::atomic<bool> connected{false};
  int32_t controllerId = 0;
  std::string controllerIp;
  bool caretShown = false;
  bool developerMode = false;
  bool displayErrors = true;
  uint8_t flowControl = 0;  // 1 DTR/DSR, 2 RTS/CTS, 4 XON/XOFF
  HFONT terminalFont = nullptr;
  char iniFilePath[MAX_PATH] = {};
  COLORREF foregroundColor = 0;
  bool localEcho = false;
  LOGFONTA terminalLogFont = {};
  bool newLine = false;
  int32_t scrollX = 0;
  int32_t scrollY = 0;
  OVERLAPPED readOverlapped = {};
  OVERLAPPED writeOverlapped = {};
  uint8_t parity = 0;    // as the DCB holds it: 0 none, 1 odd, 2 even, 3 mark, 4 space
  uint8_t stopBits = 0;  // as the DCB holds it: 0 one, 1 one and a half, 2 two
  std::string basePath;
  std::string exePath;
  std::string configPath;
  std::string fpgaPath;
  std::string macroPath;
  std::string rtemsPath;
  std::string lastUsedPath;
  uint8_t portNumber = 1;
  bool promptOnExit = true;
  int32_t cursorRow = 0;
  char screen[kTerminalRows * kTerminalColumns];
  int32_t scrollMaxX = 0;
  int32_t scrollMaxY = 0;
  int32_t clientWidth = 0;
  int32_t clientHeight = 0;
  HANDLE readerThread = nullptr;
  bool xonXoff = false;
  // Serialises the terminal's writes (window thread and reader thread) and
  // the paint's reading of the screen; held only for work in memory and
  // calls that never wait for another thread.
  std::mutex terminalLock;
  // The axis of the DAC offset dialog (1..12) and the channel of the pot
  // dialog (1..8): kept from one opening to the next, 1 at start, not saved.
  int32_t selectedDacAxis = 1;
  int32_t selectedPotChannel = 1;
};

// The record of a main window (its user data), or of a dialog's parent.
inline AppState* appStateOf(HWND mainWindow) {
  return reinterpret_cast<AppState*>(GetWindowLongA(mainWindow, GWL_USERDATA));
}
