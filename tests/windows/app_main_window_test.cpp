// The main window as the operator meets it, in the test's own process: the
// options dialog built from its template, the line each file command writes
// into the terminal before its file dialog, and the boxes the window shows
// itself (exit question, failed connection, the first start's path
// question and autodetect failure) with owner, icon and buttons.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "app/options_dialog.h"
#include "app/settings_file.h"
#include "maintenance_bench/box_watcher.h"
#include "maintenance_bench/file_dialog_driver.h"
#include "res/resource.h"
#include "support/message_box_answerer.h"
#include "support/station_window.h"

namespace {

class MainWindow : public ::testing::Test {
 protected:
  void open(const std::string& settings = "") {
    window_ = createQuietMainWindow(settings);
    ASSERT_NE(window_, nullptr);
    state_ = appStateOf(window_);
  }
  void TearDown() override {
    if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
  }
  void command(WORD id) { SendMessageA(window_, WM_COMMAND, id, 0); }
  std::string screenRow(int row) const {
    return std::string(state_->screen + row * kTerminalColumns, kTerminalColumns);
  }

  HWND window_ = nullptr;
  AppState* state_ = nullptr;
};

std::string padded(const std::string& text) {
  return text + std::string(kTerminalColumns - text.size(), ' ');
}

std::string windowText(HWND window) {
  char text[MAX_PATH] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// The styles each window of this thread was created with. The dialog
// manager makes a bordered edit's border a client edge, and the edit drops
// WS_BORDER from its style once created.
struct CreatedStyle {
  LONG style, exStyle;
};
std::map<HWND, CreatedStyle> createdStyles;

LRESULT CALLBACK noteCreatedStyle(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    const CREATESTRUCTA& created = *reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs;
    createdStyles[reinterpret_cast<HWND>(wParam)] = {created.style,
                                                     static_cast<LONG>(created.dwExStyle)};
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// A message box as the operator sees it, read while it is up: its text,
// owner, and icon and buttons as the MB_ flags that ask for them.
struct ShownBox {
  std::string text;
  HWND owner = nullptr;
  UINT style = 0;
};

BOOL CALLBACK collectChild(HWND child, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
  return TRUE;
}

ShownBox readBox(HWND box) {
  ShownBox shown;
  char text[512] = {};
  GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
  shown.text = text;
  shown.owner = GetWindow(box, GW_OWNER);
  std::vector<HWND> children;
  EnumChildWindows(box, collectChild, reinterpret_cast<LPARAM>(&children));
  std::set<int> buttons;
  const std::pair<LPCSTR, UINT> icons[] = {{IDI_HAND, MB_ICONERROR},
                                           {IDI_EXCLAMATION, MB_ICONWARNING},
                                           {IDI_ASTERISK, MB_ICONINFORMATION},
                                           {IDI_QUESTION, MB_ICONQUESTION}};
  for (HWND child : children) {
    if (!IsWindowVisible(child)) continue;
    char className[16] = {};
    GetClassNameA(child, className, sizeof className);
    if (lstrcmpiA(className, "Button") == 0) buttons.insert(GetDlgCtrlID(child));
    if (lstrcmpiA(className, "Static") != 0) continue;
    const HICON icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
    for (const auto& [name, flag] : icons)
      if (icon != nullptr && icon == LoadIconA(nullptr, name)) shown.style |= flag;
  }
  if (buttons == std::set<int>{IDOK, IDCANCEL})
    shown.style |= MB_OKCANCEL;
  else if (buttons == std::set<int>{IDYES, IDNO})
    shown.style |= MB_YESNO;
  else if (buttons != std::set<int>{IDOK})
    shown.style |= MB_TYPEMASK;  // MB_OK is 0
  return shown;
}

// Answers the boxes of this process with these captions in turn, from a
// second thread, pressing the given button on each (10 s for each to come).
class BoxOperator {
 public:
  explicit BoxOperator(std::vector<std::pair<const char*, int>> answers)
      : thread_([this, answers] {
          for (const auto& [caption, button] : answers) {
            HWND box = nullptr;
            for (int waited = 0; box == nullptr && waited < 10000; waited += 10)
              if ((box = findOwnDialog(caption)) == nullptr) Sleep(10);
            if (box == nullptr) return;
            shown_.push_back(readBox(box));
            PostMessageA(GetDlgItem(box, button), BM_CLICK, 0, 0);
            for (int waited = 0; IsWindow(box) && waited < 10000; waited += 10) Sleep(10);
          }
        }) {}
  ~BoxOperator() {
    if (thread_.joinable()) thread_.join();
  }
  std::vector<ShownBox> finish() {
    thread_.join();
    return shown_;
  }

 private:
  std::vector<ShownBox> shown_;
  std::thread thread_;
};

struct ControlRow {
  const char* className;
  int id;            // 0xFFFF: a control without an id
  const char* text;  // an edit shows the record's value
  int x, y, cx, cy;  // dialog units
  LONG kind;         // the button or static type bits, or for an edit WS_BORDER
};

// Every control of "OptionsDlgBox" in tab order, where the dialog manager
// puts it, and the record's values shown by the opened dialog.
TEST_F(MainWindow, OptionsDialogShowsTheRecordInItsTemplateLayout) {
  open();
  SetWindowPos(window_, nullptr, 0, 0, 560, 640, SWP_NOZORDER);
  state_->promptOnExit = false;
  state_->developerMode = true;
  state_->exePath = "x:\\exe\\";
  state_->configPath = "x:\\cfg\\";
  state_->fpgaPath = "x:\\fpga\\";
  state_->macroPath = "x:\\mac\\";
  state_->rtemsPath = "x:\\rt\\";
  state_->controllerIp = "127.0.0.8";
  state_->controllerId = -12;

  const ControlRow rows[] = {
      {"Button", 0xFFFF, "General", 5, 5, 290, 60, BS_GROUPBOX},
      {"Button", 2000, " Prompt on application exit", 20, 20, 100, 10, BS_AUTOCHECKBOX},
      {"Button", 2010, " Developer mode", 20, 35, 100, 10, BS_AUTOCHECKBOX},
      {"Button", 0xFFFF, "File Paths", 5, 70, 290, 114, BS_GROUPBOX},
      {"Static", 0xFFFF, "Executables", 20, 85, 45, 10, SS_RIGHT},
      {"Edit", 2110, "x:\\exe\\", 75, 83, 200, 12, WS_BORDER},
      {"Static", 0xFFFF, "Config Files", 20, 105, 45, 10, SS_RIGHT},
      {"Edit", 2100, "x:\\cfg\\", 75, 103, 200, 12, WS_BORDER},
      {"Static", 0xFFFF, "FPGA Files", 20, 125, 45, 10, SS_RIGHT},
      {"Edit", 2120, "x:\\fpga\\", 75, 123, 200, 12, WS_BORDER},
      {"Static", 0xFFFF, "Macro Files", 20, 145, 45, 10, SS_RIGHT},
      {"Edit", 2130, "x:\\mac\\", 75, 143, 200, 12, WS_BORDER},
      {"Static", 0xFFFF, "RTEMS Files", 20, 165, 45, 10, SS_RIGHT},
      {"Edit", 2140, "x:\\rt\\", 75, 163, 200, 12, WS_BORDER},
      {"Button", 0xFFFF, "Controller", 5, 190, 290, 50, BS_GROUPBOX},
      {"Static", 0xFFFF, "IP Address", 20, 205, 45, 10, SS_RIGHT},
      {"Edit", 2150, "127.0.0.8", 75, 203, 100, 12, WS_BORDER},
      {"Static", 0xFFFF, "KVAPI ID", 20, 225, 45, 10, SS_RIGHT},
      {"Edit", 2160, "-12", 75, 223, 50, 12, WS_BORDER},
      {"Button", IDOK, "OK", 70, 250, 40, 14, BS_DEFPUSHBUTTON},
      {"Button", IDCANCEL, "Cancel", 190, 250, 40, 14, BS_PUSHBUTTON},
  };

  HHOOK hook = SetWindowsHookExA(WH_CBT, noteCreatedStyle, nullptr, GetCurrentThreadId());
  HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), "OptionsDlgBox", window_,
                                   optionsDialogProc, 0);
  UnhookWindowsHookEx(hook);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(windowText(dialog), "Options");
  const LONG frame = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  EXPECT_EQ(GetWindowLongA(dialog, GWL_STYLE) & frame, frame);
  LOGFONTA font = {};
  GetObjectA(reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0)), sizeof font, &font);
  EXPECT_STREQ(font.lfFaceName, "MS Sans Serif");

  // A rectangle of dialog units mapped as the dialog manager maps a
  // control's position and size (each value on its own).
  auto pixels = [dialog](int x, int y, int cx, int cy) {
    RECT r = {x, y, cx, cy};
    MapDialogRect(dialog, &r);
    return r;
  };
  RECT client;
  GetClientRect(dialog, &client);
  const RECT size = pixels(25, 20, 300, 270);
  EXPECT_EQ(client.right, size.right);
  EXPECT_EQ(client.bottom, size.bottom);
  POINT origin = {0, 0}, ownerOrigin = {0, 0};
  ClientToScreen(dialog, &origin);
  ClientToScreen(window_, &ownerOrigin);
  EXPECT_EQ(origin.x - ownerOrigin.x, size.left) << "x 25 from the owner's client area";
  EXPECT_EQ(origin.y - ownerOrigin.y, size.top) << "y 20";

  HWND control = GetWindow(dialog, GW_CHILD);
  for (const ControlRow& row : rows) {
    ASSERT_NE(control, nullptr) << "missing " << row.text;
    SCOPED_TRACE(row.text);
    char className[32] = {};
    GetClassNameA(control, className, sizeof className);
    EXPECT_STREQ(className, row.className);
    EXPECT_EQ(GetDlgCtrlID(control) & 0xFFFF, row.id);
    EXPECT_EQ(windowText(control), row.text);
    RECT placed;
    GetWindowRect(control, &placed);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&placed), 2);
    const RECT expected = pixels(row.x, row.y, row.cx, row.cy);
    EXPECT_EQ(placed.left, expected.left);
    EXPECT_EQ(placed.top, expected.top);
    EXPECT_EQ(placed.right - placed.left, expected.right);
    EXPECT_EQ(placed.bottom - placed.top, expected.bottom);
    const LONG style = createdStyles[control].style;
    const bool bordered =
        (style & WS_BORDER) != 0 || (createdStyles[control].exStyle & WS_EX_CLIENTEDGE) != 0;
    if (std::string(row.className) == "Button")
      EXPECT_EQ(style & BS_TYPEMASK, row.kind);
    else if (std::string(row.className) == "Static")
      EXPECT_EQ(style & SS_TYPEMASK, row.kind);
    else
      EXPECT_EQ((bordered ? WS_BORDER : 0) | (style & (ES_MULTILINE | ES_READONLY | ES_PASSWORD)),
                row.kind);
    control = GetWindow(control, GW_HWNDNEXT);
  }
  EXPECT_EQ(control, nullptr) << "a control beyond the template's: " << windowText(control);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 2000), 0u);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 2010), 1u);

  // OK with nothing changed leaves the record as it was; a folder typed
  // without its backslash is stored as typed.
  SetDlgItemTextA(dialog, 2140, "x:\\rt");
  SendMessageA(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_FALSE(state_->promptOnExit);
  EXPECT_TRUE(state_->developerMode);
  EXPECT_EQ(state_->exePath, "x:\\exe\\");
  EXPECT_EQ(state_->configPath, "x:\\cfg\\");
  EXPECT_EQ(state_->rtemsPath, "x:\\rt");
  EXPECT_EQ(state_->controllerIp, "127.0.0.8");
  EXPECT_EQ(state_->controllerId, -12);
  DestroyWindow(dialog);
}

// The three file loaders write their line into the terminal before their
// file dialog; the version box comes without a line. The cursor the command
// found is back afterwards.
TEST_F(MainWindow, FileCommandsAnnounceThemselvesInTheTerminal) {
  open();
  const struct {
    WORD id;
    const char* line;  // nullptr: no line
  } rows[] = {
      {IDM_LOAD_MACRO, "Loading macro file to controller"},
      {IDM_LOAD_CONFIG, "Loading config file to controller"},
      {IDM_LOAD_FPGA_FILE, "Loading FPGA file to controller"},
      {IDM_FIRMWARE_VERSION, nullptr},
  };
  const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  int row = 0;
  for (const auto& c : rows) {
    SCOPED_TRACE(c.id);
    SetCursor(arrow);
    {
      BoxWatcher boxes;
      FileDialogDriver cancel("");
      command(c.id);
      EXPECT_EQ(cancel.finish().found, c.line != nullptr) << "the file dialog";
    }
    EXPECT_EQ(GetCursor(), arrow);
    if (c.line != nullptr) {
      EXPECT_EQ(screenRow(row), padded(c.line));
      ++row;
    }
    EXPECT_EQ(state_->cursorRow, row);
    EXPECT_EQ(state_->cursorColumn, 0);
  }
  EXPECT_EQ(screenRow(row), padded(""));
}

// The boxes of the window itself, with their owner, icon and buttons.
TEST_F(MainWindow, ConnectionFailureWarnsAndExitAsksAQuestion) {
  open("[Serial Port]\r\nPort=7\r\n");
  BoxOperator failure({{"Error", IDOK}, {"VYR-ETH Production Tests", IDOK}});
  command(IDM_CONNECT);
  std::vector<ShownBox> shown = failure.finish();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].text, "Connection failed.");
  EXPECT_EQ(shown[1].owner, window_);
  EXPECT_EQ(shown[1].style, UINT(MB_ICONWARNING | MB_OK));

  state_->promptOnExit = true;
  BoxOperator exit({{"Exit VYR ETH", IDCANCEL}, {"Exit VYR ETH", IDOK}});
  SendMessageA(window_, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(window_)) << "Cancel keeps the window";
  SendMessageA(window_, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(window_)) << "OK closes it";
  shown = exit.finish();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "Are you sure you want to exit the VYR ETH Production test program?");
  EXPECT_EQ(shown[0].owner, window_);
  EXPECT_EQ(shown[0].style, UINT(MB_ICONQUESTION | MB_OKCANCEL));
}

// First start on a PC without the station's folders: the path question
// (Yes and No, no icon), then on Yes the autodetect failure (OK, no icon),
// both owned by the main window before it is shown.
TEST_F(MainWindow, FirstStartWithoutStationFoldersAsksThenReports) {
  removeTree("c:\\zel");
  removeTree("s:\\zel");
  char iniPath[MAX_PATH];
  computeSettingsFilePath(iniPath);
  DeleteFileA(iniPath);
  BoxOperator boxes({{"Application Paths", IDYES}, {"Application Paths", IDOK}});
  window_ = createHiddenMainWindow();
  ASSERT_NE(window_, nullptr);
  const std::vector<ShownBox> shown = boxes.finish();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].style, UINT(MB_YESNO));
  EXPECT_EQ(shown[1].style, UINT(MB_OK));
  EXPECT_EQ(shown[1].text.rfind("Unable to autodetect the file paths.", 0), 0u) << shown[1].text;
  for (const ShownBox& box : shown) EXPECT_EQ(box.owner, window_);
  EXPECT_EQ(appStateOf(window_)->exePath, "");
  DestroyWindow(window_);
  DeleteFileA(iniPath);
}

}  // namespace
