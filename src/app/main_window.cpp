// The main window procedure: creates and tears down the state record, hands
// the terminal its messages and typed keys to the port, enables the menu by
// connection state, asks before the station closes, keeps the settings when
// the Windows session ends, and dispatches the menu commands.
#include "app/main_window.h"

#include "app/options_dialog.h"
#include "app/settings_file.h"
#include "maintenance/boot_monitor_ops.h"
#include "maintenance/file_loading.h"
#include "maintenance/firmware_version.h"
#include "motionlib/motion_library.h"
#include "production/brk310_board.h"
#include "production/brk320_dialog.h"
#include "production/dac_dialog.h"
#include "production/dac_pattern.h"
#include "production/pot_dialog.h"
#include "res/resource.h"
#include "serial/serial_connection.h"
#include "serial/serial_io.h"
#include "serial/serial_settings_dialog.h"
#include "serial/terminal.h"
#include "state/app_state.h"
#include "win32/wait_cursor.h"

// Set by WinMain once the window exists; the message loop passes it to TranslateAcceleratorA.
HWND mainWindowHandle = nullptr;

const char kMainWindowClass[] = "VOVEDEWndClass";

namespace {

const char kAppTitle[] = "VYR-ETH Production Tests";

// The record is stored in the window's user data before loadSettings runs, because loadSettings
// and every later operation find it through appStateOf(window).
LRESULT onCreate(HWND window) {
  AppState* state = new AppState();
  SetWindowLongA(window, GWL_USERDATA, reinterpret_cast<LONG>(state));
  loadSettings(window);
  // A brush is made from the background colour only when loading the settings left none. It then
  // replaces the class's background brush.
  if (state->backgroundBrush == nullptr)
    state->backgroundBrush = CreateSolidBrush(state->backgroundColor);
  SetClassLongA(window, GCL_HBRBACKGROUND, reinterpret_cast<LONG>(state->backgroundBrush));
  setupTerminalFont(window);
  return 0;
}

LRESULT onDestroy(HWND window) {
  AppState* state = appStateOf(window);
  // The port is closed before its overlapped events, since overlapped reads and writes signal
  // those events.
  if (state->port.connected) disconnectSerialPort(window);
  CloseHandle(state->port.readOverlapped.hEvent);
  CloseHandle(state->port.writeOverlapped.hEvent);
  DeleteObject(state->terminalFont);
  if (!state->savedAtSessionEnd) saveSettings(window);
  // PostQuitMessage ends the message loop in WinMain with exit code 0.
  PostQuitMessage(0);
  return 0;
}

// At log-off or shutdown the process may end without WM_DESTROY: the port is
// closed and the settings saved here, as on destruction, without the exit
// question. Should WM_DESTROY still come, it finds the port closed and the
// settings saved: the session's end saves once, so a file that cannot be
// written is reported once.
LRESULT onEndSession(HWND window, bool ending) {
  // ending is false when the end of the session was cancelled; the station then carries on
  // untouched.
  if (!ending) return 0;
  AppState* state = appStateOf(window);
  if (state->port.connected) disconnectSerialPort(window);
  if (!state->savedAtSessionEnd) saveSettings(window);
  state->savedAtSessionEnd = true;
  return 0;
}

LRESULT onClose(HWND window) {
  // Returning without DestroyWindow keeps the station open when the operator cancels. With
  // promptOnExit off, the window is destroyed at once.
  if (appStateOf(window)->options.promptOnExit &&
      MessageBoxA(window, "Are you sure you want to exit the VYR ETH Production test program?",
                  "Exit VYR ETH", MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return 0;
  DestroyWindow(window);
  return 0;
}

// Items that need an open port; Connect is the other way round. Everything
// else is never disabled.
LRESULT onInitMenuPopup(HWND window, HMENU popup) {
  const bool connected = appStateOf(window)->port.connected;
  // Runs for every popup as it opens. EnableMenuItem by command does nothing for ids the popup
  // does not hold, so one list serves every menu.
  static const UINT kNeedConnection[] = {
      IDM_DISCONNECT,      IDM_LOAD_FIRMWARE,   IDM_RUN_FIRMWARE,   IDM_COPY_FIRMWARE,
      IDM_LOAD_FPGA_IMAGE, IDM_COPY_FPGA_IMAGE, IDM_POT_ADJUSTMENT, IDM_OFFSET_ADJUSTMENT,
      IDM_BRK310_TEST,     IDM_BRK320_TEST};
  EnableMenuItem(popup, IDM_CONNECT, MF_BYCOMMAND | (connected ? MF_DISABLED : MF_ENABLED));
  for (UINT id : kNeedConnection)
    EnableMenuItem(popup, id, MF_BYCOMMAND | (connected ? MF_ENABLED : MF_DISABLED));
  return 0;
}

void writeTerminalLine(HWND window, const char* text) {
  terminalWrite(window, text, static_cast<int>(strlen(text)));
}

// The main window is the dialog's parent, which is how the dialogs reach the record through
// appStateOf(GetParent(dialog)). parameter reaches the dialog as the lParam of WM_INITDIALOG.
INT_PTR openDialog(HWND window, const char* templateName, DLGPROC procedure, LPARAM parameter) {
  return DialogBoxParamA(GetModuleHandleA(nullptr), templateName, window, procedure, parameter);
}

LRESULT onCommand(HWND window, WORD id) {
  switch (id) {
    case IDM_CONNECT:
      if (!connectSerialPort(window))
        MessageBoxA(window, "Connection failed.", kAppTitle, MB_ICONWARNING);
      break;
    case IDM_DISCONNECT:
      disconnectSerialPort(window);
      break;
    case IDM_EXIT:
      // Exit goes through WM_CLOSE, so the menu item asks the same exit question as the close box.
      PostMessageA(window, WM_CLOSE, 0, 0);
      break;
    // The boot-monitor operations show the wait cursor themselves.
    case IDM_LOAD_FIRMWARE:
      loadFirmwareToRam(window);
      break;
    case IDM_RUN_FIRMWARE:
      runFirmwareFromRam(window);
      break;
    case IDM_COPY_FIRMWARE:
      copyFirmwareToFlash(window);
      break;
    case IDM_LOAD_FPGA_IMAGE:
      loadFpgaImageToRam(window);
      break;
    case IDM_COPY_FPGA_IMAGE:
      copyFpgaImageToFlash(window);
      break;
    case IDM_RESET_FLASH_CONFIG:
      resetFlashConfig(window);
      break;
    case IDM_POT_ADJUSTMENT:
      // The dialog gets the address of the record's field, so the channel chosen survives to the
      // next opening.
      openDialog(window, "PotDialog", potDialogProc,
                 reinterpret_cast<LPARAM>(&appStateOf(window)->selectedPotChannel));
      break;
    case IDM_OFFSET_ADJUSTMENT:
      openDialog(window, "DACDialog", dacDialogProc,
                 reinterpret_cast<LPARAM>(&appStateOf(window)->selectedDacAxis));
      break;
    case IDM_DAC_TEST:
      toggleDacTest(window);
      break;
    case IDM_BRK310_TEST:
      runBrk310Test(window);
      break;
    case IDM_BRK320_TEST:
      openDialog(window, "BRK320Dialog", brk320DialogProc, 0);
      Sleep(500);
      break;
    case IDM_LOAD_MACRO: {
      // The braces give the WaitCursor its own scope, which a declaration inside a case needs;
      // they also keep the wait cursor up exactly while the file loads.
      WaitCursor waiting;
      writeTerminalLine(window, "Loading macro file to controller\r\n");
      loadMacroFile(window);
      break;
    }
    case IDM_LOAD_CONFIG: {
      WaitCursor waiting;
      writeTerminalLine(window, "Loading config file to controller\r\n");
      loadConfigFile(window);
      break;
    }
    case IDM_LOAD_FPGA_FILE: {
      WaitCursor waiting;
      writeTerminalLine(window, "Loading FPGA file to controller\r\n");
      loadFpgaFile(window);
      break;
    }
    case IDM_FIRMWARE_VERSION:
      showFirmwareVersion(window);
      break;
    case IDM_OPTIONS:
      openDialog(window, "OptionsDlgBox", optionsDialogProc, 0);
      break;
    case IDM_SERIAL_SETTINGS:
      // The line settings are applied to an open port however the dialog
      // was closed.
      openDialog(window, "SerialSettingsDlgBox", serialSettingsDialogProc, 0);
      // Only an open port is reconfigured here.
      if (appStateOf(window)->port.connected && !applyCommSettings(window))
        MessageBoxA(window, "Settings failed!", kAppTitle, MB_ICONWARNING);
      break;
    case IDM_ABOUT:
      dialogsEntries.KVDLG_AboutBox(window, kAppTitle, 0);
      break;
    default:
      break;
  }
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
    case WM_QUERYENDSESSION:
      // The session may end without asking the operator anything; the port and the settings are
      // handled in WM_ENDSESSION.
      return TRUE;
    case WM_ENDSESSION:
      return onEndSession(window, wParam != FALSE);
    case WM_INITMENUPOPUP:
      return onInitMenuPopup(window, reinterpret_cast<HMENU>(wParam));
    case WM_COMMAND:
      return onCommand(window, LOWORD(wParam));
    case WM_CHAR:
      // Only the low byte of the character code goes to the port.
      sendTypedKey(window, static_cast<uint8_t>(wParam & 0xFF));
      return 0;
    default:
      // Messages the terminal does not take go to the default procedure.
      if (handleTerminalMessage(window, message, wParam, lParam)) return 0;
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
  // This background is replaced in onCreate by the brush made from the record's background colour.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszMenuName = "AppMenu";
  windowClass.lpszClassName = kMainWindowClass;
  windowClass.hIconSm = nullptr;
  return RegisterClassExA(&windowClass) != 0;
}

HWND createMainWindow(HINSTANCE instance) {
  // Without WS_VISIBLE the window starts hidden; WinMain shows it with the start-up show command.
  return CreateWindowExA(0, kMainWindowClass, "VYR-ETH - Unconnected", WS_OVERLAPPEDWINDOW,
                         CW_USEDEFAULT, CW_USEDEFAULT, 560, 640, nullptr, nullptr, instance,
                         nullptr);
}
