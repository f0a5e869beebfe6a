// The serial settings dialog in the test's own process, on the real dialog
// manager and common dialogs under Wine: the dialog its template makes, every
// list entry stores its value, a font picked in the font dialog changes the
// terminal's cell and stays after Cancel, even parity with one stop bit
// reaches the open port, and a port refusing the settings is reported.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "res/resource.h"
#include "res/serial_settings_ids.h"
#include "serial/serial_settings_dialog.h"
#include "serial/serial_settings_fields.h"
#include "state/app_state.h"
#include "support/dialog_layout.h"
#include "support/far_end.h"
#include "support/message_box_answerer.h"
#include "support/station_window.h"
#include "support/shown_box.h"

using dialog_layout::ControlRow;
using dialog_layout::expectControls;
using dialog_layout::expectDialogFrame;
using dialog_layout::expectDialogOrigin;
using far_end::FarEnd;
using far_end::farEndPort;
using shown_box::findOwnDialog;
using station_window::QuietMainWindowTest;

namespace {

const char kCaption[] = "VYR-ETH Serial Port Settings";

template <typename Condition>
bool waitFor(DWORD ms, Condition condition) {
  const DWORD start = GetTickCount();
  while (!condition()) {
    if (GetTickCount() - start > ms) return false;
    Sleep(10);
  }
  return true;
}

const char kAppTitle[] = "VYR-ETH Production Tests";

// What an operated Serial Port Settings command showed.
struct SettingsCommand {
  bool dialogAppeared = false;
  std::string messageAfter;  // text of a box shown after the dialog ("Settings failed!")
};

// Runs the Serial Port Settings command on this thread (it returns when the
// dialog has closed and the line settings are applied) while `steps` operate
// the dialog from a second thread, as an operator would. Dialogs the steps
// leave open are cancelled after a time, and a message box after the dialog
// is answered, so the test never hangs.
SettingsCommand operateSettingsDialog(HWND mainWindow, const std::function<void(HWND)>& steps) {
  SettingsCommand seen;
  std::atomic<bool> commandDone{false}, operatorDone{false};
  std::thread operatorThread([&] {
    struct Finish {
      std::atomic<bool>& done;
      ~Finish() { done = true; }
    } finish{operatorDone};
    HWND dialog = nullptr;
    if (!waitFor(10000,
                 [&] { return commandDone || (dialog = findOwnDialog(kCaption)) != nullptr; }) ||
        dialog == nullptr)
      return;
    seen.dialogAppeared = true;
    steps(dialog);
    const DWORD stepsDone = GetTickCount();
    while (!commandDone) {
      if (GetTickCount() - stepsDone > 10000)
        for (const char* left : {"Font", kCaption})
          if (HWND leftOpen = findOwnDialog(left)) PostMessageA(leftOpen, WM_COMMAND, IDCANCEL, 0);
      if (HWND box = findOwnDialog(kAppTitle)) {
        char text[256] = {};
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
        seen.messageAfter = text;
        PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        waitFor(5000, [&] { return findOwnDialog(kAppTitle) == nullptr; });
      }
      Sleep(10);
    }
  });
  SendMessageA(mainWindow, WM_COMMAND, IDM_SERIAL_SETTINGS, 0);
  commandDone = true;
  // Finding a dialog asks this thread's windows for their captions: keep
  // answering until the operator thread has finished.
  waitFor(30000, [&] {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    return operatorDone.load();
  });
  operatorThread.join();
  return seen;
}

// Selects an entry of a list as a click would, from another thread.
void selectEntry(HWND dialog, int listId, int entry) {
  SendDlgItemMessageA(dialog, listId, CB_SETCURSEL, entry, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(listId, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, listId)));
}

void press(HWND dialog, int buttonId) {
  PostMessageA(GetDlgItem(dialog, buttonId), BM_CLICK, 0, 0);
}

class SerialSettingsDialog : public QuietMainWindowTest {};

// The styles of the template's items, in order, as the resource holds them
// (a control may change its own style once made).
std::vector<DWORD> templateItemStyles(const char* name) {
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC resource = FindResourceA(module, name, MAKEINTRESOURCEA(5));  // RT_DIALOG
  if (resource == nullptr) return {};
  const BYTE* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, resource)));
  const DLGTEMPLATE& dialog = *reinterpret_cast<const DLGTEMPLATE*>(bytes);
  const auto skipText = [](const WORD* word) {  // a text, or 0xFFFF and a number
    if (*word == 0xFFFF) return word + 2;
    while (*word++ != 0) {
    }
    return word;
  };
  const WORD* word = reinterpret_cast<const WORD*>(bytes + 18);
  word = skipText(skipText(skipText(word)));  // menu, class, caption
  if (dialog.style & DS_SETFONT) word = skipText(word + 1);
  std::vector<DWORD> styles;
  for (int item = 0; item < dialog.cdit; ++item) {
    const BYTE* at = reinterpret_cast<const BYTE*>(word);
    at += (4 - (at - bytes) % 4) % 4;
    styles.push_back(reinterpret_cast<const DLGITEMTEMPLATE*>(at)->style);
    word = skipText(skipText(reinterpret_cast<const WORD*>(at + 18)));  // class, text
    word = reinterpret_cast<const WORD*>(reinterpret_cast<const BYTE*>(word + 1) + *word);
  }
  return styles;
}

TEST_F(SerialSettingsDialog, IsBuiltFromItsTemplate) {
  open();
  HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), "SerialSettingsDlgBox", window_,
                                   serialSettingsDialogProc, 0);
  ASSERT_NE(dialog, nullptr) << GetLastError();

  expectDialogFrame(dialog, kCaption, 200, 175);
  expectDialogOrigin(dialog, window_, 25, 20);

  const DWORD shown = WS_CHILD | WS_VISIBLE;
  const DWORD buttonMask = shown | 0x0F;
  // A combo box hands its scroll-bar style on to its list: that one is read
  // from the template below. A list shows its selected entry: the record's
  // value.
  const DWORD list = shown | CBS_DROPDOWNLIST | WS_TABSTOP;
  const DWORD listMask = list | CBS_SORT | 0x03;
  const DWORD label = shown | SS_RIGHT;
  const DWORD labelMask = shown | SS_TYPEMASK;
  const DWORD group = shown | BS_GROUPBOX;
  const DWORD box = shown | BS_AUTOCHECKBOX;
  const DWORD push = shown | BS_PUSHBUTTON;
  const std::vector<ControlRow> controls = {
      {-1, "Button", "&COM Options:", 5, 5, 115, 138, group, buttonMask},
      {-1, "Static", "&Port:", 10, 20, 40, 10, label, labelMask},
      {4000, "ComboBox", "COM1", 55, 18, 60, 60, list, listMask},
      {-1, "Static", "&Baud Rate:", 10, 38, 40, 10, label, labelMask},
      {4010, "ComboBox", "38.4k", 55, 36, 60, 100, list, listMask},
      {-1, "Static", "&Data Bits:", 10, 56, 40, 10, label, labelMask},
      {4020, "ComboBox", "8", 55, 54, 60, 60, list, listMask},
      {-1, "Static", "P&arity:", 10, 74, 40, 10, label, labelMask},
      {4030, "ComboBox", "None", 55, 72, 60, 70, list, listMask},
      {-1, "Static", "&Stop Bits:", 10, 92, 40, 10, label, labelMask},
      {4040, "ComboBox", "1", 55, 90, 60, 50, list, listMask},
      {-1, "Static", "F&low:", 10, 109, 40, 10, label, labelMask},
      {4050, "Button", "DTR/DSR", 55, 108, 60, 10, box, buttonMask},
      {4060, "Button", "RTS/CTS", 55, 119, 60, 10, box, buttonMask},
      {4070, "Button", "XON/XOFF", 55, 130, 60, 10, box, buttonMask},
      {-1, "Button", "&TTY Options:", 125, 5, 70, 52, group, buttonMask},
      {4080, "Button", "Autowrap", 132, 18, 58, 10, box, buttonMask},
      {4090, "Button", "New Line", 132, 30, 58, 10, box, buttonMask},
      {4100, "Button", "Local Echo", 132, 42, 58, 10, box, buttonMask},
      {-1, "Button", "Control &Options", 5, 147, 190, 24, group, buttonMask},
      {4120, "Button", "Display Errors", 15, 157, 80, 10, box, buttonMask},
      {4110, "Button", "&Font", 135, 67, 50, 14, push, buttonMask},
      {IDOK, "Button", "OK", 135, 87, 50, 14, shown | BS_DEFPUSHBUTTON, buttonMask},
      {IDCANCEL, "Button", "Cancel", 135, 107, 50, 14, push, buttonMask},
  };
  expectControls(dialog, controls);
  EXPECT_EQ(GetWindow(GetDlgItem(dialog, IDCANCEL), GW_HWNDNEXT), nullptr) << "nothing more";
  const std::vector<DWORD> itemStyles = templateItemStyles("SerialSettingsDlgBox");
  ASSERT_EQ(itemStyles.size(), controls.size());
  for (size_t item = 0; item < controls.size(); ++item) {
    if (std::string(controls[item].className) == "ComboBox") {
      EXPECT_EQ(itemStyles[item] & WS_VSCROLL, DWORD(WS_VSCROLL))
          << "list " << controls[item].id << ": a vertical scroll bar";
    }
  }
  DestroyWindow(dialog);
}

TEST_F(SerialSettingsDialog, EveryListEntryStoresItsValueAndIsShownAgain) {
  open();
  const struct {
    const char* name;
    int listId;
    std::vector<uint32_t> stored;
    std::function<uint32_t(const AppState&)> field;
  } lists[] = {
      {"port", IDC_PORT_LIST, {1, 2, 3, 4}, [](const AppState& s) { return s.line.portNumber; }},
      {"baud rate",
       IDC_BAUD_LIST,
       {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 128000, 256000},
       [](const AppState& s) { return s.line.baudRate; }},
      {"data bits",
       IDC_DATA_BITS_LIST,
       {5, 6, 7, 8},
       [](const AppState& s) { return s.line.byteSize; }},
      {"parity (None, Even, Odd, Mark, Space)",
       IDC_PARITY_LIST,
       {0, 2, 1, 3, 4},
       [](const AppState& s) { return s.line.parity; }},
      {"stop bits (1, 1.5, 2)",
       IDC_STOP_BITS_LIST,
       {0, 1, 2},
       [](const AppState& s) { return s.line.stopBits; }},
  };
  for (const auto& list : lists) {
    for (size_t entry = 0; entry < list.stored.size(); ++entry) {
      SCOPED_TRACE(std::string(list.name) + ", entry " + std::to_string(entry));
      // Made from the template without a modal loop, so this thread drives it.
      HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), "SerialSettingsDlgBox", window_,
                                       serialSettingsDialogProc, 0);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(SendDlgItemMessageA(dialog, list.listId, CB_GETCOUNT, 0, 0),
                static_cast<LRESULT>(list.stored.size()));
      SendDlgItemMessageA(dialog, list.listId, CB_SETCURSEL, entry, 0);
      SendMessageA(dialog, WM_COMMAND, IDOK, 0);
      DestroyWindow(dialog);
      EXPECT_EQ(list.field(*state_), list.stored[entry]);

      dialog = CreateDialogParamA(GetModuleHandleA(nullptr), "SerialSettingsDlgBox", window_,
                                  serialSettingsDialogProc, 0);
      EXPECT_EQ(SendDlgItemMessageA(dialog, list.listId, CB_GETCURSEL, 0, 0),
                static_cast<LRESULT>(entry))
          << "the stored value is shown again";
      DestroyWindow(dialog);
    }
  }
}

// The font dialog's controls: face list, size box, colour list.
constexpr int kFaceList = 0x470;
constexpr int kSizeBox = 0x472;
constexpr int kColourList = 0x473;

TEST_F(SerialSettingsDialog, ChosenFontChangesTheCellAndStaysAfterCancel) {
  open("[Serial Port]\r\nBaudRate=9600\r\n");
  const int32_t cellHeightBefore = state_->view.charHeight;
  const HFONT fontBefore = state_->terminalFont;
  std::string face;
  COLORREF colour = 0;
  bool fontDialogSeen = false, fontDialogGone = false;
  int faces = 0;

  const SettingsCommand command = operateSettingsDialog(window_, [&](HWND dialog) {
    selectEntry(dialog, IDC_BAUD_LIST, 0);  // 110 baud: undone by Cancel
    press(dialog, IDC_FONT_BUTTON);
    HWND fontDialog = nullptr;
    fontDialogSeen =
        waitFor(10000, [&] { return (fontDialog = findOwnDialog("Font")) != nullptr; });
    if (!fontDialogSeen) return press(dialog, IDCANCEL);
    faces = static_cast<int>(SendDlgItemMessageA(fontDialog, kFaceList, CB_GETCOUNT, 0, 0));
    if (faces > 0) {
      selectEntry(fontDialog, kFaceList, 0);
      char name[LF_FACESIZE] = {};
      SendDlgItemMessageA(fontDialog, kFaceList, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(name));
      face = name;
      SetDlgItemTextA(fontDialog, kSizeBox, "36");
      SendMessageA(fontDialog, WM_COMMAND, MAKEWPARAM(kSizeBox, CBN_EDITCHANGE),
                   reinterpret_cast<LPARAM>(GetDlgItem(fontDialog, kSizeBox)));
      const LRESULT colours = SendDlgItemMessageA(fontDialog, kColourList, CB_GETCOUNT, 0, 0);
      selectEntry(fontDialog, kColourList, static_cast<int>(colours) - 1);
      colour = static_cast<COLORREF>(
          SendDlgItemMessageA(fontDialog, kColourList, CB_GETITEMDATA, colours - 1, 0));
    }
    press(fontDialog, faces > 0 ? IDOK : IDCANCEL);
    fontDialogGone = waitFor(10000, [] { return findOwnDialog("Font") == nullptr; });
    press(dialog, IDCANCEL);
  });
  ASSERT_TRUE(command.dialogAppeared);
  ASSERT_TRUE(fontDialogSeen) << "the Font button opens the font dialog";
  ASSERT_TRUE(fontDialogGone);
  if (faces == 0) GTEST_SKIP() << "Wine lists no fixed-pitch screen font on this machine";

  EXPECT_EQ(face, state_->terminalLogFont.lfFaceName);
  EXPECT_EQ(state_->foregroundColor, colour) << "the chosen colour is the text colour";
  EXPECT_NE(colour, 0u) << "a colour other than the initial black was chosen";
  EXPECT_NE(state_->terminalFont, fontBefore) << "the terminal font was made anew";
  EXPECT_GE(state_->view.charHeight, 36) << "a 36-point font has a taller cell";
  EXPECT_GT(state_->view.charHeight, cellHeightBefore);
  EXPECT_EQ(state_->line.baudRate, 9600u) << "Cancel keeps every other field";
}

TEST_F(SerialSettingsDialog, EvenParityWithOneStopBitReachesTheOpenPort) {
  if (farEndPort() == 0) GTEST_SKIP() << "no far end (host tree not built)";
  FarEnd controller(farEndPort());
  ASSERT_TRUE(controller.connected());
  open("[Serial Port]\r\nPort=2\r\nBaudRate=9600\r\nParity=0\r\nStopBits=2\r\n");
  SendMessageA(window_, WM_COMMAND, IDM_CONNECT, 0);
  ASSERT_TRUE(state_->port.connected);

  bool portListEnabled = true;
  const SettingsCommand command = operateSettingsDialog(window_, [&](HWND dialog) {
    portListEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_PORT_LIST)) != FALSE;
    selectEntry(dialog, IDC_PARITY_LIST, 1);     // Even
    selectEntry(dialog, IDC_STOP_BITS_LIST, 0);  // 1
    press(dialog, IDOK);
  });
  ASSERT_TRUE(command.dialogAppeared);
  EXPECT_EQ(command.messageAfter, "") << "the settings were applied to the port";
  EXPECT_FALSE(portListEnabled) << "the port cannot change while connected";
  EXPECT_EQ(state_->line.portNumber, 2) << "OK keeps the port";
  EXPECT_EQ(state_->line.parity, 2) << "even parity";
  EXPECT_EQ(state_->line.stopBits, 0) << "one stop bit";

  DCB line = {};
  line.DCBlength = sizeof line;
  ASSERT_TRUE(GetCommState(state_->port.comHandle, &line));
  EXPECT_EQ(line.StopBits, ONESTOPBIT);
  EXPECT_EQ(line.BaudRate, 9600u);
  // The parity cannot be read back here: a Linux pseudo-terminal always
  // holds 8 data bits without parity, so the port reports no parity whatever
  // SetCommState was given. It is checked in the record above.
}

// Cancel still applies the stored line settings to an open port; a port
// that refuses them gives "Settings failed!" and stays open and connected.
TEST_F(SerialSettingsDialog, CancelWhileConnectedAppliesAndReportsARefusingPort) {
  open();
  // An event handle stands in for a port that refuses every line setting.
  HANDLE refusingPort = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(refusingPort, nullptr);
  state_->port.comHandle = refusingPort;
  state_->port.connected = true;

  const SettingsCommand command = operateSettingsDialog(window_, [&](HWND dialog) {
    selectEntry(dialog, IDC_BAUD_LIST, 0);  // 110 baud, then Cancel
    press(dialog, IDCANCEL);
  });
  ASSERT_TRUE(command.dialogAppeared);
  EXPECT_EQ(command.messageAfter, "Settings failed!");
  EXPECT_TRUE(state_->port.connected);
  EXPECT_EQ(state_->port.comHandle, refusingPort);
  EXPECT_EQ(state_->line.baudRate, 38400u) << "Cancel changes no field";
  // The window's destruction disconnects and closes the handle.
}

}  // namespace
