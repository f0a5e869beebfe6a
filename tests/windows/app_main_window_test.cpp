// The main window as the operator meets it, in the test's own process: the
// options dialog built from its template, the line each file command writes
// into the terminal before its file dialog, and the boxes the window shows
// itself (exit question, failed connection, the first start's path
// question and autodetect failure) with owner, icon and buttons.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "app/options_dialog.h"
#include "app/settings_file.h"
#include "res/resource.h"
#include "state/app_state.h"
#include "support/box_watcher.h"
#include "support/dialog_layout.h"
#include "support/message_box_answerer.h"
#include "support/station_window.h"
#include "support/file_dialog_driver.h"
#include "support/scratch_folder.h"
#include "support/shown_box.h"

using box_watcher::BoxWatcher;
using dialog_layout::ControlRow;
using dialog_layout::expectControls;
using dialog_layout::expectDialogFrame;
using dialog_layout::expectDialogOrigin;
using dialog_layout::textOf;
using file_dialog_driver::FileDialogDriver;
using message_box_answerer::MessageBoxAnswerer;
using scratch_folder::removeFolderTree;
using shown_box::SeenBox;
using station_window::createHiddenMainWindow;
using station_window::iniValue;
using station_window::QuietMainWindowTest;

namespace {

class MainWindow : public QuietMainWindowTest {
 protected:
  void command(WORD id) { SendMessageA(window_, WM_COMMAND, id, 0); }
  std::string screenRow(int row) const {
    return std::string(state_->terminal.screen + row * kScreenColumns, kScreenColumns);
  }
};

std::string padded(const std::string& text) {
  return text + std::string(kScreenColumns - text.size(), ' ');
}

// The style each window of this thread was created with, a client edge
// counted as WS_BORDER: the dialog manager makes a bordered edit's border a
// client edge, and the edit drops WS_BORDER from its style once created.
std::map<HWND, DWORD> createdStyles;

LRESULT CALLBACK noteCreatedStyle(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    const CREATESTRUCTA& created = *reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs;
    const bool clientEdge = (created.dwExStyle & WS_EX_CLIENTEDGE) != 0;
    createdStyles[reinterpret_cast<HWND>(wParam)] =
        static_cast<DWORD>(created.style) | (clientEdge ? WS_BORDER : 0);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Every control of "OptionsDlgBox" in tab order, where the dialog manager
// puts it, and the record's values shown by the opened dialog.
TEST_F(MainWindow, OptionsDialogShowsTheRecordInItsTemplateLayout) {
  open();
  SetWindowPos(window_, nullptr, 0, 0, 560, 640, SWP_NOZORDER);
  state_->options.promptOnExit = false;
  state_->options.developerMode = true;
  state_->folders.exePath = "x:\\exe\\";
  state_->folders.configPath = "x:\\cfg\\";
  state_->folders.fpgaPath = "x:\\fpga\\";
  state_->folders.macroPath = "x:\\mac\\";
  state_->folders.rtemsPath = "x:\\rt\\";
  state_->options.controllerIp = "127.0.0.8";
  state_->options.controllerId = -12;

  // The type bits of a button or a static; for an edit, its border and kind.
  const DWORD button = BS_TYPEMASK, label = SS_TYPEMASK;
  const DWORD edit = WS_BORDER | ES_MULTILINE | ES_READONLY | ES_PASSWORD;
  const std::vector<ControlRow> rows = {
      {-1, "Button", "General", 5, 5, 290, 60, BS_GROUPBOX, button},
      {2000, "Button", " Prompt on application exit", 20, 20, 100, 10, BS_AUTOCHECKBOX, button},
      {2010, "Button", " Developer mode", 20, 35, 100, 10, BS_AUTOCHECKBOX, button},
      {-1, "Button", "File Paths", 5, 70, 290, 114, BS_GROUPBOX, button},
      {-1, "Static", "Executables", 20, 85, 45, 10, SS_RIGHT, label},
      {2110, "Edit", "x:\\exe\\", 75, 83, 200, 12, WS_BORDER, edit},
      {-1, "Static", "Config Files", 20, 105, 45, 10, SS_RIGHT, label},
      {2100, "Edit", "x:\\cfg\\", 75, 103, 200, 12, WS_BORDER, edit},
      {-1, "Static", "FPGA Files", 20, 125, 45, 10, SS_RIGHT, label},
      {2120, "Edit", "x:\\fpga\\", 75, 123, 200, 12, WS_BORDER, edit},
      {-1, "Static", "Macro Files", 20, 145, 45, 10, SS_RIGHT, label},
      {2130, "Edit", "x:\\mac\\", 75, 143, 200, 12, WS_BORDER, edit},
      {-1, "Static", "RTEMS Files", 20, 165, 45, 10, SS_RIGHT, label},
      {2140, "Edit", "x:\\rt\\", 75, 163, 200, 12, WS_BORDER, edit},
      {-1, "Button", "Controller", 5, 190, 290, 50, BS_GROUPBOX, button},
      {-1, "Static", "IP Address", 20, 205, 45, 10, SS_RIGHT, label},
      {2150, "Edit", "127.0.0.8", 75, 203, 100, 12, WS_BORDER, edit},
      {-1, "Static", "KVAPI ID", 20, 225, 45, 10, SS_RIGHT, label},
      {2160, "Edit", "-12", 75, 223, 50, 12, WS_BORDER, edit},
      {IDOK, "Button", "OK", 70, 250, 40, 14, BS_DEFPUSHBUTTON, button},
      {IDCANCEL, "Button", "Cancel", 190, 250, 40, 14, BS_PUSHBUTTON, button},
  };

  HHOOK hook = SetWindowsHookExA(WH_CBT, noteCreatedStyle, nullptr, GetCurrentThreadId());
  HWND dialog =
      CreateDialogParamA(GetModuleHandleA(nullptr), "OptionsDlgBox", window_, optionsDialogProc, 0);
  UnhookWindowsHookEx(hook);
  ASSERT_NE(dialog, nullptr);
  expectDialogFrame(dialog, "Options", 300, 270);
  expectDialogOrigin(dialog, window_, 25, 20);
  expectControls(dialog, rows, [](HWND control) { return createdStyles[control]; });
  HWND beyond = GetWindow(GetDlgItem(dialog, IDCANCEL), GW_HWNDNEXT);
  EXPECT_EQ(beyond, nullptr) << "a control beyond the template's: " << textOf(beyond);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 2000), 0u);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 2010), 1u);

  // OK with nothing changed leaves the record as it was; a folder typed
  // without its backslash is stored as typed.
  SetDlgItemTextA(dialog, 2140, "x:\\rt");
  SendMessageA(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_FALSE(state_->options.promptOnExit);
  EXPECT_TRUE(state_->options.developerMode);
  EXPECT_EQ(state_->folders.exePath, "x:\\exe\\");
  EXPECT_EQ(state_->folders.configPath, "x:\\cfg\\");
  EXPECT_EQ(state_->folders.rtemsPath, "x:\\rt");
  EXPECT_EQ(state_->options.controllerIp, "127.0.0.8");
  EXPECT_EQ(state_->options.controllerId, -12);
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
    EXPECT_EQ(state_->terminal.cursorRow, row);
    EXPECT_EQ(state_->terminal.cursorColumn, 0);
  }
  EXPECT_EQ(screenRow(row), padded(""));
}

// The boxes of the window itself, with their owner, icon and buttons.
TEST_F(MainWindow, ConnectionFailureWarnsAndExitAsksAQuestion) {
  open("[Serial Port]\r\nPort=7\r\n");
  MessageBoxAnswerer failure({{"Error", IDOK}, {"VYR-ETH Production Tests", IDOK}});
  command(IDM_CONNECT);
  failure.wait();
  std::vector<SeenBox> shown = failure.seen();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].text, "Connection failed.");
  EXPECT_EQ(shown[1].owner, window_);
  EXPECT_EQ(shown[1].style, UINT(MB_ICONWARNING | MB_OK));

  state_->options.promptOnExit = true;
  MessageBoxAnswerer exit({{"Exit VYR ETH", IDCANCEL}, {"Exit VYR ETH", IDOK}});
  SendMessageA(window_, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(window_)) << "Cancel keeps the window";
  SendMessageA(window_, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(window_)) << "OK closes it";
  exit.wait();
  shown = exit.seen();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "Are you sure you want to exit the VYR ETH Production test program?");
  EXPECT_EQ(shown[0].owner, window_);
  EXPECT_EQ(shown[0].style, UINT(MB_ICONQUESTION | MB_OKCANCEL));
}

// At log-off or shutdown: the query is agreed to without the exit question,
// an ending that is called off changes nothing, and the session's end saves
// the settings as destruction does; a destruction after it saves nothing
// more.
TEST_F(MainWindow, EndOfTheWindowsSessionSavesTheSettingsOnce) {
  open();
  char iniPath[MAX_PATH];
  computeSettingsFilePath(iniPath);
  state_->options.promptOnExit = true;
  state_->options.controllerIp = "127.0.0.9";
  state_->line.baudRate = 19200;

  BoxWatcher boxes({"Exit VYR ETH", "Error"});
  EXPECT_EQ(SendMessageA(window_, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
  EXPECT_EQ(SendMessageA(window_, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF), 0);
  EXPECT_EQ(iniValue(iniPath, "Controller", "IP"), "<absent>") << "called off: nothing saved";
  EXPECT_EQ(iniValue(iniPath, "General", "PromptOnExit"), "false");

  EXPECT_EQ(SendMessageA(window_, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF), 0);
  EXPECT_EQ(iniValue(iniPath, "Controller", "IP"), "127.0.0.9");
  EXPECT_EQ(iniValue(iniPath, "Serial Port", "BaudRate"), "19200");
  EXPECT_EQ(iniValue(iniPath, "General", "PromptOnExit"), "true");
  EXPECT_TRUE(IsWindow(window_)) << "the system ends the process, not the window";

  state_->options.controllerIp = "127.0.0.10";
  DestroyWindow(window_);
  EXPECT_EQ(iniValue(iniPath, "Controller", "IP"), "127.0.0.9")
      << "saved once, at the session's end";
  EXPECT_TRUE(boxes.seen().empty()) << boxes.seen()[0].caption << ": " << boxes.seen()[0].text;
}

// A settings file that cannot be written (its folder is missing) at the
// session's end: one box "Error" for the ending and the destruction after
// it together, the session's only save.
TEST_F(MainWindow, EndOfTheWindowsSessionReportsAnUnwritableFileOnce) {
  open();
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string folder =
      std::string(temp) + "vyr-session-missing-" + std::to_string(GetCurrentProcessId());
  removeFolderTree(folder);
  const std::string path = folder + "\\vyr_eth.ini";
  lstrcpynA(state_->iniFilePath, path.c_str(), MAX_PATH);

  std::vector<SeenBox> shown;
  {
    BoxWatcher boxes({"Error"});
    EXPECT_EQ(SendMessageA(window_, WM_ENDSESSION, TRUE, 0), 0);
    DestroyWindow(window_);
    shown = boxes.seen();
  }
  ASSERT_EQ(shown.size(), 1u) << "one save, one box";
  EXPECT_EQ(shown[0].text, "Unable to save the settings to " + path + ", error: 3");
  EXPECT_EQ(shown[0].style, UINT(MB_ICONERROR | MB_OK));
  EXPECT_EQ(GetFileAttributesA(folder.c_str()), INVALID_FILE_ATTRIBUTES) << "no folder is made";
}

// First start on a PC without the station's folders: the path question
// (Yes and No, no icon), then on Yes the autodetect failure (OK, no icon),
// both owned by the main window before it is shown.
TEST_F(MainWindow, FirstStartWithoutStationFoldersAsksThenReports) {
  removeFolderTree("c:\\zel");
  removeFolderTree("s:\\zel");
  char iniPath[MAX_PATH];
  computeSettingsFilePath(iniPath);
  DeleteFileA(iniPath);
  MessageBoxAnswerer boxes({{"Application Paths", IDYES}, {"Application Paths", IDOK}});
  window_ = createHiddenMainWindow();
  ASSERT_NE(window_, nullptr);
  boxes.wait();
  const std::vector<SeenBox> shown = boxes.seen();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].style, UINT(MB_YESNO));
  EXPECT_EQ(shown[1].style, UINT(MB_OK));
  EXPECT_EQ(shown[1].text.rfind("Unable to autodetect the file paths.", 0), 0u) << shown[1].text;
  for (const SeenBox& box : shown) EXPECT_EQ(box.owner, window_);
  EXPECT_EQ(appStateOf(window_)->folders.exePath, "");
  DestroyWindow(window_);
  DeleteFileA(iniPath);
}

}  // namespace
