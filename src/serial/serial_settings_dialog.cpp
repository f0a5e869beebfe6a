// The serial settings dialog: shows the record's serial and terminal
// settings, stores them on OK, and lets the operator pick the terminal font
// and text colour (those take effect at once, whatever button closes the
// dialog).
#include "serial/serial_settings_dialog.h"

#include <commdlg.h>

#include <cstdio>

#include "res/serial_settings_ids.h"
#include "serial/line_settings.h"
#include "serial/serial_settings_fields.h"
#include "serial/terminal.h"
#include "state/app_state.h"

namespace {

// The dialog is owned by the main window, which holds the record.
HWND mainWindowOf(HWND dialog) { return GetParent(dialog); }

int selectedEntry(HWND dialog, int listId) {
  return static_cast<int>(SendDlgItemMessageA(dialog, listId, CB_GETCURSEL, 0, 0));
}

// Adds an entry at the end (the lists are unsorted); its index.
LRESULT addEntry(HWND list, const char* text) {
  return SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

void fillFromTable(HWND dialog, int listId, const StringTableList& entries, uint32_t current) {
  fillComboFromStringTable(GetDlgItem(dialog, listId), entries.firstStringId, entries.values,
                           entries.count, current);
}

// The item data of the selected entry, or the previous value when the list
// shows no selection.
uint32_t storedValue(HWND dialog, int listId, uint32_t previous) {
  const int entry = selectedEntry(dialog, listId);
  if (entry < 0) return previous;
  return static_cast<uint32_t>(SendDlgItemMessageA(dialog, listId, CB_GETITEMDATA, entry, 0));
}

void tick(HWND dialog, int boxId, bool ticked) {
  CheckDlgButton(dialog, boxId, ticked ? BST_CHECKED : BST_UNCHECKED);
}

bool ticked(HWND dialog, int boxId) { return IsDlgButtonChecked(dialog, boxId) == BST_CHECKED; }

// The Font button: the system font dialog, fixed-pitch screen fonts with
// effects and colour. A confirmed choice becomes the terminal's font and
// text colour at once; a cancelled one changes nothing.
void chooseTerminalFont(HWND dialog) {
  HWND mainWindow = mainWindowOf(dialog);
  AppState& state = *appStateOf(mainWindow);
  LOGFONTA chosenFont = state.terminalLogFont;
  CHOOSEFONTA choice = {};
  choice.lStructSize = sizeof choice;
  choice.hwndOwner = dialog;
  choice.hDC = nullptr;
  choice.lpLogFont = &chosenFont;
  choice.rgbColors = state.foregroundColor;
  choice.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_FIXEDPITCHONLY;
  choice.lpfnHook = nullptr;
  choice.lpTemplateName = nullptr;
  choice.hInstance = GetModuleHandleA(nullptr);
  if (!ChooseFontA(&choice)) return;
  state.foregroundColor = choice.rgbColors;
  state.terminalLogFont = chosenFont;
  setupTerminalFont(mainWindow);
}

}  // namespace

void fillComboFromStringTable(HWND list, int firstId, const uint32_t* values, int count,
                              uint32_t currentValue) {
  HINSTANCE module = GetModuleHandleA(nullptr);
  for (int i = 0; i < count; ++i) {
    char text[kListStringLength] = {};
    LoadStringA(module, firstId + kStringIdStep * i, text, sizeof text);
    const LRESULT entry = addEntry(list, text);
    SendMessageA(list, CB_SETITEMDATA, entry, static_cast<LPARAM>(values[i]));
    if (values[i] == currentValue) SendMessageA(list, CB_SETCURSEL, entry, 0);
  }
}

void initSerialSettingsDialog(HWND dialog) {
  const AppState& state = *appStateOf(mainWindowOf(dialog));

  HWND portList = GetDlgItem(dialog, IDC_PORT_LIST);
  for (int port = 1; port <= kPortEntryCount; ++port) {
    char name[16];
    std::snprintf(name, sizeof name, "COM%d", port);
    addEntry(portList, name);
  }
  // A port number outside COM1..COM4 leaves the list without a selection.
  SendMessageA(portList, CB_SETCURSEL, static_cast<WPARAM>(state.line.portNumber) - 1, 0);
  EnableWindow(portList, !state.port.connected);

  fillFromTable(dialog, IDC_BAUD_LIST, kBaudEntries, state.line.baudRate);

  HWND dataBitsList = GetDlgItem(dialog, IDC_DATA_BITS_LIST);
  for (int bits = kFirstDataBits; bits < kFirstDataBits + kDataBitsEntryCount; ++bits) {
    char number[8];
    std::snprintf(number, sizeof number, "%d", bits);
    const LRESULT entry = addEntry(dataBitsList, number);
    if (bits == state.line.byteSize) SendMessageA(dataBitsList, CB_SETCURSEL, entry, 0);
  }

  fillFromTable(dialog, IDC_PARITY_LIST, kParityEntries, state.line.parity);
  fillFromTable(dialog, IDC_STOP_BITS_LIST, kStopBitsEntries, state.line.stopBits);

  tick(dialog, IDC_DTR_DSR, (state.line.flowControl & kFlowDtrDsr) != 0);
  tick(dialog, IDC_RTS_CTS, (state.line.flowControl & kFlowRtsCts) != 0);
  tick(dialog, IDC_XON_XOFF, (state.line.flowControl & kFlowXonXoff) != 0);
  tick(dialog, IDC_AUTO_WRAP, state.terminal.autoWrap);
  tick(dialog, IDC_NEW_LINE, state.terminal.newLine);
  tick(dialog, IDC_LOCAL_ECHO, state.options.localEcho);
  tick(dialog, IDC_DISPLAY_ERRORS, state.options.displayErrors);
}

void storeSerialSettingsDialog(HWND dialog) {
  AppState& state = *appStateOf(mainWindowOf(dialog));

  // A list without a selection (its field held none of its entries, as a
  // hand-edited settings file may) keeps that field as it was.
  const int port = selectedEntry(dialog, IDC_PORT_LIST);
  if (port >= 0) state.line.portNumber = static_cast<uint8_t>(port + 1);
  state.line.baudRate = storedValue(dialog, IDC_BAUD_LIST, state.line.baudRate);
  const int dataBits = selectedEntry(dialog, IDC_DATA_BITS_LIST);
  if (dataBits >= 0) state.line.byteSize = static_cast<uint8_t>(dataBits + kFirstDataBits);
  state.line.parity = static_cast<uint8_t>(storedValue(dialog, IDC_PARITY_LIST, state.line.parity));
  state.line.stopBits =
      static_cast<uint8_t>(storedValue(dialog, IDC_STOP_BITS_LIST, state.line.stopBits));

  state.line.flowControl = flowControlFromBoxes(
      ticked(dialog, IDC_DTR_DSR), ticked(dialog, IDC_RTS_CTS), ticked(dialog, IDC_XON_XOFF));
  state.terminal.autoWrap = ticked(dialog, IDC_AUTO_WRAP);
  state.terminal.newLine = ticked(dialog, IDC_NEW_LINE);
  state.options.localEcho = ticked(dialog, IDC_LOCAL_ECHO);
  state.options.displayErrors = ticked(dialog, IDC_DISPLAY_ERRORS);
  EndDialog(dialog, 1);
}

INT_PTR CALLBACK serialSettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      initSerialSettingsDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      // Notifications of the lists and boxes need no work.
      switch (LOWORD(wParam)) {
        case IDOK:
          storeSerialSettingsDialog(dialog);
          break;
        case IDCANCEL:
          EndDialog(dialog, 0);
          break;
        case IDC_FONT_BUTTON:
          chooseTerminalFont(dialog);
          break;
        default:
          break;
      }
      return TRUE;
    case WM_DESTROY:
      return TRUE;
    default:
      return FALSE;
  }
}
