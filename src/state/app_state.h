// The one record of the running station: settings, folders, the serial
// connection and the terminal's screen and view. It belongs to the main
// window, which keeps its address in the window's user data; every operation
// is given the main window and finds the record there. It is the station's
// ground floor: it includes nothing of the station outside this folder.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "state/reader_tally.h"
#include "state/terminal_screen.h"

// The open COM port with its overlapped transfers and its reader thread.
struct SerialPort {
  HANDLE comHandle = nullptr;
  // Read by the serial reader thread at every turn of its loop, cleared by
  // the window thread to end it.
  std::atomic<bool> connected{false};
  OVERLAPPED readOverlapped = {};
  OVERLAPPED writeOverlapped = {};
  HANDLE readerThread = nullptr;  // cleared by whoever closes its handle
  // Signalled by Disconnect: ends the reader thread's pause, and a wait of
  // its that clearing the event mask did not end.
  HANDLE readerStop = nullptr;
  ReaderTally readerTally;  // how the reader's waits ended, since start-up
  // A write ran out its bound and none has completed since: writes wait only
  // the short bound. Window thread only.
  bool lineHeld = false;
};

// The serial line as stored in the settings file, applied when connecting.
struct StoredLineSettings {
  uint8_t portNumber = 1;  // opened as "COM" + number
  uint32_t baudRate = 38400;
  uint8_t byteSize = 8;
  uint8_t parity = 0;       // as the DCB holds it: 0 none, 1 odd, 2 even, 3 mark, 4 space
  uint8_t stopBits = 0;     // as the DCB holds it: 0 one, 1 one and a half, 2 two
  uint8_t flowControl = 0;  // 1 DTR/DSR, 2 RTS/CTS, 4 XON/XOFF
  bool xonXoff = false;     // only loaded and saved
};

// The station's folders, each ending with a backslash (or empty).
struct StationFolders {
  std::string basePath;
  std::string exePath;
  std::string configPath;
  std::string fpgaPath;
  std::string macroPath;
  std::string rtemsPath;
  std::string lastUsedPath;
};

// What the operator switches: the general flags, the controller's address and
// library id, and how the terminal treats typed keys and line errors.
struct OperatorOptions {
  bool promptOnExit = true;
  bool developerMode = false;
  std::string controllerIp;
  int32_t controllerId = 0;
  bool localEcho = false;
  bool displayErrors = true;
};

struct AppState {
  AppState();
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  SerialPort port;
  StoredLineSettings line;
  StationFolders folders;
  OperatorOptions options;

  // The terminal: its screen (written by both threads) and its view, both
  // under terminalLock; its look and caret, used by the window thread only.
  TerminalScreen terminal;
  TerminalView view;
  // Serialises the terminal's writes (window thread and reader thread) and
  // the paint's reading of the screen; held only for work in memory and
  // calls that never wait for another thread.
  std::mutex terminalLock;
  COLORREF backgroundColor = 0x00FFFFFF;
  COLORREF foregroundColor = 0;
  HBRUSH backgroundBrush = nullptr;
  LOGFONTA terminalLogFont = {};
  HFONT terminalFont = nullptr;
  bool caretShown = false;

  char iniFilePath[MAX_PATH] = {};  // found by loadSettings when empty
  // The Windows session's end has saved the settings: the destruction that
  // may follow does not save them again.
  bool savedAtSessionEnd = false;

  // The axis of the DAC offset dialog (1..12) and the channel of the pot
  // dialog (1..8): kept from one opening to the next, 1 at start, not saved.
  int32_t selectedDacAxis = 1;
  int32_t selectedPotChannel = 1;
};

// The record of a main window (its user data), or of a dialog's parent.
inline AppState* appStateOf(HWND mainWindow) {
  return reinterpret_cast<AppState*>(GetWindowLongA(mainWindow, GWL_USERDATA));
}
