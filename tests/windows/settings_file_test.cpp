// The settings file on the real private-profile functions under Wine: the
// file's path, a full round trip, the first start, autodetection of the
// station folders on C: and S:, and the window placement rules.
#include <gtest/gtest.h>

#include <shlobj.h>

#include "app/app_state.h"
#include "app/settings_file.h"
#include "support/box_watcher.h"
#include "support/message_box_answerer.h"
#include "support/station_window.h"

namespace {

const char kPathQuestion[] =
    "The application file path settings are not correct. Select \"Yes\" to try and autodetect "
    "the paths. If you select \"No\" you will need to go to \"Tools | Options\" and manually "
    "configure.";
const char kAutodetectFailure[] =
    "Unable to autodetect the file paths. Go to \"Tools | Options\" and to manually configure "
    "the paths.";

// Both station roots start absent and are removed again afterwards.
class StationRoots : public ::testing::Test {
 protected:
  void SetUp() override { removeRoots(); }
  void TearDown() override { removeRoots(); }
  static void removeRoots() {
    removeTree("c:\\zel");
    removeTree("s:\\zel");
  }
};

std::string appDataFolder() {
  char folder[MAX_PATH] = {};
  SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, folder);
  return folder;
}

TEST(SettingsFile, PathIsInTheApplicationDataFolder) {
  removeTree(appDataFolder() + "\\Kinetic Vector");
  char path[MAX_PATH];
  computeSettingsFilePath(path);
  EXPECT_EQ(std::string(path), appDataFolder() + "\\Kinetic Vector\\Production\\vyr_eth.ini");
  EXPECT_NE(GetFileAttributesA((appDataFolder() + "\\Kinetic Vector\\Production").c_str()),
            INVALID_FILE_ATTRIBUTES);

  AppState state;
  EXPECT_STREQ(state.iniFilePath, path);
}

TEST(SettingsFile, FreshRecordHoldsTheDefaults) {
  AppState state;
  EXPECT_TRUE(state.autoWrap);
  EXPECT_TRUE(state.displayErrors);
  EXPECT_TRUE(state.promptOnExit);
  EXPECT_EQ(state.portNumber, 1);
  EXPECT_EQ(state.baudRate, 38400u);
  EXPECT_EQ(state.byteSize, 8);
  EXPECT_FALSE(state.connected || state.developerMode || state.localEcho || state.newLine ||
               state.caretShown || state.xonXoff);
  EXPECT_EQ(state.parity, 0);
  EXPECT_EQ(state.stopBits, 0);
  EXPECT_EQ(state.flowControl, 0);
  EXPECT_EQ(state.backgroundColor, 0x00FFFFFFu);
  EXPECT_EQ(state.foregroundColor, 0u);
  for (const std::string* path : {&state.basePath, &state.exePath, &state.configPath,
                                  &state.fpgaPath, &state.macroPath, &state.rtemsPath,
                                  &state.lastUsedPath, &state.controllerIp})
    EXPECT_TRUE(path->empty());
  EXPECT_EQ(std::string(state.screen, sizeof state.screen), std::string(3200, ' '));
  EXPECT_EQ(state.terminalLogFont.lfHeight, 14);
  EXPECT_EQ(state.terminalLogFont.lfCharSet, OEM_CHARSET);
  EXPECT_EQ(state.terminalLogFont.lfPitchAndFamily, 0x31);
  EXPECT_STREQ(state.terminalLogFont.lfFaceName, "FixedSys");
  EXPECT_EQ(state.terminalLogFont.lfWeight, 0);

  // Two distinct manual-reset events, not signalled.
  ASSERT_NE(state.readOverlapped.hEvent, nullptr);
  ASSERT_NE(state.writeOverlapped.hEvent, nullptr);
  EXPECT_NE(state.readOverlapped.hEvent, state.writeOverlapped.hEvent);
  EXPECT_EQ(WaitForSingleObject(state.readOverlapped.hEvent, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  SetEvent(state.readOverlapped.hEvent);
  EXPECT_EQ(WaitForSingleObject(state.readOverlapped.hEvent, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(state.readOverlapped.hEvent, 0), WAIT_OBJECT_0) << "manual reset";
  CloseHandle(state.readOverlapped.hEvent);
  CloseHandle(state.writeOverlapped.hEvent);
}

TEST_F(StationRoots, EverySettingSurvivesASaveAndALoad) {
  makeStationTree("c:\\zel\\");
  ScratchFile ini;
  RecordWindow saved(ini.path());
  AppState& s = saved.state();
  s.promptOnExit = false;
  s.developerMode = true;
  s.basePath = "c:\\zel\\";
  s.exePath = "c:\\zel\\vovede_production\\";
  s.configPath = "c:\\zel\\vovede_production\\config\\";
  s.fpgaPath = "c:\\zel\\vovede_production\\fpga\\";
  s.macroPath = "c:\\zel\\vovede_production\\macros\\";
  s.rtemsPath = "c:\\zel\\vovede_production\\rtems\\";
  s.lastUsedPath = "D:\\images\\test\\";
  s.controllerIp = "127.0.0.5";
  s.controllerId = -7;
  s.backgroundColor = 0x00030201;
  s.foregroundColor = 0x00FF8000;
  s.autoWrap = false;
  s.baudRate = 56000;
  s.byteSize = 7;
  s.displayErrors = false;
  s.flowControl = 6;
  s.localEcho = true;
  s.newLine = true;
  s.parity = 2;
  s.portNumber = 3;
  s.stopBits = 1;
  s.xonXoff = true;
  SetWindowPos(saved.hwnd(), nullptr, 50, 60, 500, 400, SWP_NOZORDER);
  ASSERT_TRUE(saveSettings(saved.hwnd()));

  // The forms in the file.
  const std::string& path = ini.path();
  EXPECT_EQ(iniValue(path, "General", "PromptOnExit"), "false");
  EXPECT_EQ(iniValue(path, "General", "DeveloperMode"), "true");
  EXPECT_EQ(iniValue(path, "Controller", "ID"), "-7");
  EXPECT_EQ(iniValue(path, "Window", "Background"), "1,2,3");
  EXPECT_EQ(iniValue(path, "Window", "Foreground"), "0,128,255");
  EXPECT_EQ(iniValue(path, "Window", "XPos"), "50");
  EXPECT_EQ(iniValue(path, "Window", "Height"), "400");
  EXPECT_EQ(iniValue(path, "Serial Port", "BaudRate"), "56000");
  EXPECT_EQ(iniValue(path, "Serial Port", "XonXoff"), "true");
  EXPECT_NE(ini.read().find("[Serial Port]\r\n"), std::string::npos);

  RecordWindow loaded(ini.path());
  ASSERT_TRUE(loadSettings(loaded.hwnd()));
  const AppState& l = loaded.state();
  EXPECT_EQ(l.promptOnExit, false);
  EXPECT_EQ(l.developerMode, true);
  EXPECT_EQ(l.basePath, s.basePath);
  EXPECT_EQ(l.exePath, s.exePath);
  EXPECT_EQ(l.configPath, s.configPath);
  EXPECT_EQ(l.fpgaPath, s.fpgaPath);
  EXPECT_EQ(l.macroPath, s.macroPath);
  EXPECT_EQ(l.rtemsPath, s.rtemsPath);
  EXPECT_EQ(l.lastUsedPath, s.lastUsedPath);
  EXPECT_EQ(l.controllerIp, "127.0.0.5");
  EXPECT_EQ(l.controllerId, -7);
  EXPECT_EQ(l.backgroundColor, 0x00030201u);
  EXPECT_EQ(l.foregroundColor, 0x00FF8000u);
  EXPECT_EQ(l.autoWrap, false);
  EXPECT_EQ(l.baudRate, 56000u);
  EXPECT_EQ(l.byteSize, 7);
  EXPECT_EQ(l.displayErrors, false);
  EXPECT_EQ(l.flowControl, 6);
  EXPECT_EQ(l.localEcho, true);
  EXPECT_EQ(l.newLine, true);
  EXPECT_EQ(l.parity, 2);
  EXPECT_EQ(l.portNumber, 3);
  EXPECT_EQ(l.stopBits, 1);
  EXPECT_EQ(l.xonXoff, true);
  RECT r;
  GetWindowRect(loaded.hwnd(), &r);
  EXPECT_EQ(r.left, 50);
  EXPECT_EQ(r.top, 60);
  EXPECT_EQ(r.right - r.left, 500);
  EXPECT_EQ(r.bottom - r.top, 400);
}

// Hand-edited values read through the real private-profile functions.
TEST_F(StationRoots, HandEditedValuesFollowTheReadingRules) {
  makeStationTree("c:\\zel\\");
  ScratchFile ini;
  ini.write(
      "[General]\r\nPromptOnExit=on\r\nDeveloperMode=Yes\r\n"
      "[Paths]\r\nExePath=c:\\zel\\vovede_production\\\r\n"
      "ConfigPath=c:\\zel\\vovede_production\\config\\\r\n"
      "FpgaPath=c:\\zel\\vovede_production\\fpga\\\r\n"
      "MacroPath=c:\\zel\\vovede_production\\macros\\\r\n"
      "RtemsPath=c:\\zel\\vovede_production\\rtems\\\r\n"
      "[Controller]\r\nID=12abc\r\n"
      "[Window]\r\nBackground=300,0,0\r\nForeground=0, 255,0\r\n"
      "[Serial Port]\r\nAutoWrap=\r\nPort=257\r\nByteSize=264\r\nParity=-1\r\n"
      "StopBits=2\r\nBaudRate=abc\r\nDisplayErrors=0\r\n");
  RecordWindow window(ini.path());
  loadSettings(window.hwnd());
  const AppState& s = window.state();
  EXPECT_FALSE(s.promptOnExit) << "on reads false";
  EXPECT_TRUE(s.developerMode) << "Yes reads true";
  EXPECT_EQ(s.controllerIp, kDefaultControllerIp) << "absent address gives the default";
  EXPECT_EQ(s.controllerId, 12);
  EXPECT_EQ(s.backgroundColor, 44u) << "300 keeps its low 8 bits";
  EXPECT_EQ(s.foregroundColor, 0x0000FF00u);
  EXPECT_TRUE(s.autoWrap) << "an empty value reads the default";
  EXPECT_EQ(s.portNumber, 1) << "257 keeps its low 8 bits";
  EXPECT_EQ(s.byteSize, 8) << "264 keeps its low 8 bits";
  EXPECT_EQ(s.parity, 255);
  EXPECT_EQ(s.stopBits, 2);
  EXPECT_EQ(s.baudRate, 0u) << "no digits read as 0";
  EXPECT_FALSE(s.displayErrors);
}

// First start: no settings file, so every default and empty folders; the
// path question comes before the window is visible, and on Yes the folders
// of an existing c:\zel tree are taken.
TEST_F(StationRoots, FirstStartAsksAndAutodetectsTheCTree) {
  makeStationTree("c:\\zel\\");
  char iniPath[MAX_PATH];
  computeSettingsFilePath(iniPath);
  DeleteFileA(iniPath);

  MessageBoxAnswerer question("Application Paths", IDYES);
  HWND window = createHiddenMainWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(question.wait());
  EXPECT_EQ(question.text(), kPathQuestion);
  EXPECT_EQ(question.owner(), window);
  EXPECT_FALSE(question.ownerWasVisible());

  const AppState& s = *appStateOf(window);
  EXPECT_EQ(s.basePath, "c:\\zel\\");
  EXPECT_EQ(s.exePath, "c:\\zel\\vovede_production\\");
  EXPECT_EQ(s.configPath, "c:\\zel\\vovede_production\\config\\");
  EXPECT_EQ(s.fpgaPath, "c:\\zel\\vovede_production\\fpga\\");
  EXPECT_EQ(s.macroPath, "c:\\zel\\vovede_production\\macros\\");
  EXPECT_EQ(s.rtemsPath, "c:\\zel\\vovede_production\\rtems\\");
  EXPECT_EQ(s.lastUsedPath, "c:\\zel\\vovede_production\\");
  EXPECT_EQ(s.controllerIp, kDefaultControllerIp);
  EXPECT_EQ(s.controllerId, 0);
  EXPECT_EQ(s.backgroundColor, 0x00D0FDFFu);
  EXPECT_EQ(s.foregroundColor, 0u);
  EXPECT_TRUE(s.promptOnExit);
  EXPECT_EQ(s.baudRate, 38400u);
  EXPECT_EQ(s.portNumber, 1);
  RECT r;
  GetWindowRect(window, &r);
  EXPECT_EQ(r.right - r.left, 560) << "no saved placement: the created size stays";
  EXPECT_EQ(r.bottom - r.top, 640);

  DestroyWindow(window);  // saves
  EXPECT_EQ(iniValue(iniPath, "Paths", "RtemsPath"), "c:\\zel\\vovede_production\\rtems\\");
  EXPECT_EQ(iniValue(iniPath, "Window", "Background"), "255,253,208");
  DeleteFileA(iniPath);
}

TEST_F(StationRoots, AnsweringNoKeepsTheFoldersAsRead) {
  makeStationTree("c:\\zel\\");
  ScratchFile ini;
  ini.write("[Paths]\r\nExePath=c:\\nowhere\\\r\n");
  RecordWindow window(ini.path());
  MessageBoxAnswerer question("Application Paths", IDNO);
  loadSettings(window.hwnd());
  ASSERT_TRUE(question.wait());
  EXPECT_EQ(window.state().exePath, "c:\\nowhere\\");
  EXPECT_EQ(window.state().basePath, "");
}

TEST_F(StationRoots, NetworkDriveRootWinsOverTheLocalOne) {
  makeStationTree("c:\\zel\\");
  makeStationTree("s:\\zel\\");
  ScratchFile ini;
  RecordWindow window(ini.path());
  EXPECT_TRUE(autodetectPaths(window.hwnd()));
  EXPECT_EQ(window.state().basePath, "s:\\zel\\");
  EXPECT_EQ(window.state().rtemsPath, "s:\\zel\\vovede_production\\rtems\\");
  EXPECT_EQ(window.state().lastUsedPath, "s:\\zel\\vovede_production\\");
}

TEST_F(StationRoots, RootWithoutRtemsFolderEmptiesEveryFolder) {
  makeStationTree("s:\\zel\\", /*withRtems=*/false);
  makeStationTree("c:\\zel\\");
  ScratchFile ini;
  RecordWindow window(ini.path());
  AppState& s = window.state();
  s.controllerIp = "127.0.0.1";
  MessageBoxAnswerer failure("Application Paths", IDOK);
  EXPECT_FALSE(autodetectPaths(window.hwnd()));
  ASSERT_TRUE(failure.wait());
  EXPECT_EQ(failure.text(), kAutodetectFailure);
  EXPECT_EQ(failure.owner(), window.hwnd());
  for (const std::string* path : {&s.basePath, &s.exePath, &s.configPath, &s.fpgaPath,
                                  &s.macroPath, &s.rtemsPath, &s.lastUsedPath})
    EXPECT_EQ(*path, "");
  EXPECT_EQ(s.controllerIp, "127.0.0.1") << "only the folders are touched";
}

// A settings file in a folder that does not exist: one box for the whole
// save names the file and the system error, and nothing else changes.
TEST(SettingsFile, FileThatCannotBeWrittenIsReportedOncePerSave) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + "vyr-missing-" + std::to_string(GetCurrentProcessId());
  removeTree(folder);
  const std::string path = folder + "\\vyr_eth.ini";
  RecordWindow window(path);
  window.state().controllerIp = "127.0.0.5";

  for (int save = 1; save <= 2; ++save) {
    BoxWatcher boxes({"Error"});
    EXPECT_FALSE(saveSettings(window.hwnd()));
    const std::vector<SeenBox> shown = boxes.seen();
    ASSERT_EQ(shown.size(), 1u) << "save " << save;
    EXPECT_EQ(shown[0].text, "Unable to save the settings to " + path + ", error: 3");
    EXPECT_EQ(shown[0].style, UINT(MB_ICONERROR | MB_OK));
    EXPECT_EQ(shown[0].owner, window.hwnd());
  }
  EXPECT_EQ(GetFileAttributesA(folder.c_str()), INVALID_FILE_ATTRIBUTES) << "no folder is made";
  EXPECT_EQ(window.state().controllerIp, "127.0.0.5");
}

TEST_F(StationRoots, MinimisedWindowLeavesThePlacementInTheFile) {
  ScratchFile ini;
  ini.write("[Window]\r\nXPos=11\r\nYPos=22\r\nWidth=333\r\nHeight=444\r\n");
  RecordWindow window(ini.path());
  ShowWindow(window.hwnd(), SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(window.hwnd()));
  saveSettings(window.hwnd());
  EXPECT_EQ(iniValue(ini.path(), "Window", "XPos"), "11");
  EXPECT_EQ(iniValue(ini.path(), "Window", "YPos"), "22");
  EXPECT_EQ(iniValue(ini.path(), "Window", "Width"), "333");
  EXPECT_EQ(iniValue(ini.path(), "Window", "Height"), "444");
  EXPECT_EQ(iniValue(ini.path(), "Serial Port", "BaudRate"), "38400") << "the rest is written";
}

TEST_F(StationRoots, PlacementOffEveryMonitorMovesNothing) {
  ScratchFile ini;
  ini.write("[Window]\r\nXPos=-30000\r\nYPos=-30000\r\nWidth=300\r\nHeight=200\r\n");
  RecordWindow window(ini.path());
  RECT before, after;
  GetWindowRect(window.hwnd(), &before);
  MessageBoxAnswerer question("Application Paths", IDNO);
  loadSettings(window.hwnd());
  question.wait();
  GetWindowRect(window.hwnd(), &after);
  EXPECT_TRUE(EqualRect(&before, &after));
}

}  // namespace
