// The settings file on the real private-profile functions under Wine: the
// file's path, a full round trip, the first start, autodetection of the
// station folders on C: and S:, and the window placement rules.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>
#include <type_traits>
#include <vector>

#include "app/settings_file.h"
#include "app/settings_table.h"
#include "state/app_state.h"
#include "support/box_watcher.h"
#include "support/message_box_answerer.h"
#include "support/station_window.h"
#include "support/scratch_folder.h"
#include "support/shown_box.h"

using box_watcher::BoxWatcher;
using message_box_answerer::MessageBoxAnswerer;
using scratch_folder::removeFolderTree;
using scratch_folder::ScratchFile;
using shown_box::SeenBox;
using station_window::createHiddenMainWindow;
using station_window::createQuietMainWindow;
using station_window::iniValue;
using station_window::makeStationTree;
using station_window::RecordWindow;

namespace {

// The exact text the first-start and missing-folder tests expect in the "Application Paths"
// question box; any change to the station's wording must be matched here.
const char kPathQuestion[] =
    "The application file path settings are not correct. Select \"Yes\" to try and autodetect "
    "the paths. If you select \"No\" you will need to go to \"Tools | Options\" and manually "
    "configure.";
// The exact text of the box shown when neither station root yields a complete tree; compared with
// what the answerer captured.
const char kAutodetectFailure[] =
    "Unable to autodetect the file paths. Go to \"Tools | Options\" and to manually configure "
    "the paths.";

// Both station roots start absent and are removed again afterwards.
class StationRoots : public ::testing::Test {
 protected:
  // Each test begins with neither root present, so a tree exists only if the test itself calls
  // makeStationTree.
  void SetUp() override { removeRoots(); }
  // Removing the roots again keeps one test's tree from letting a later test's load skip the paths
  // question.
  void TearDown() override { removeRoots(); }
  // Static, so that both SetUp and TearDown can share it without depending on any fixture state.
  static void removeRoots() {
    removeFolderTree("c:\\zel");
    removeFolderTree("s:\\zel");
  }
};

// The value of a record's field as text, for comparing and showing.
std::string fieldText(const SettingField& field) {
  // A SettingField holds a pointer to one field of a record, and its type depends on the key;
  // std::visit hands that pointer to the lambda with its real type.
  return std::visit(
      [](auto* value) -> std::string {
        // Strings are returned as they are. For other types, the unary plus promotes a one-byte or
        // bool value to int, so a byte field holding 7 prints as "7" and not as a raw character.
        if constexpr (std::is_same_v<decltype(value), std::string*>)
          return *value;
        else
          return std::to_string(+*value);
      },
      field);
}

// The station's folders below c:\zel, as a settings file holds them.
const char kStationFolderLines[] =
    "[Paths]\r\nExePath=c:\\zel\\vovede_production\\\r\n"
    "ConfigPath=c:\\zel\\vovede_production\\config\\\r\n"
    "FpgaPath=c:\\zel\\vovede_production\\fpga\\\r\n"
    "MacroPath=c:\\zel\\vovede_production\\macros\\\r\n"
    "RtemsPath=c:\\zel\\vovede_production\\rtems\\\r\n";

// Gives the per-user application data folder without a trailing backslash; the tests append their
// own "\\..." parts to it.
std::string appDataFolder() {
  // The buffer starts zeroed, so a call that writes nothing yields an empty string and not
  // garbage.
  char folder[MAX_PATH] = {};
  SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, folder);
  return folder;
}

TEST(SettingsFile, PathIsInTheApplicationDataFolder) {
  // The folder is removed first, so the attribute check below shows that computeSettingsFilePath
  // creates the Production folder itself.
  removeFolderTree(appDataFolder() + "\\Kinetic Vector");
  char path[MAX_PATH];
  computeSettingsFilePath(path);
  EXPECT_EQ(std::string(path), appDataFolder() + "\\Kinetic Vector\\Production\\vyr_eth.ini");
  EXPECT_NE(GetFileAttributesA((appDataFolder() + "\\Kinetic Vector\\Production").c_str()),
            INVALID_FILE_ATTRIBUTES);

  // The record leaves the path to the settings load, which finds the same.
  AppState fresh;
  // A fresh record leaves the path empty. Only the window's settings load fills it, which the
  // check on the created window below shows.
  EXPECT_STREQ(fresh.iniFilePath, "");
  // The record's constructor creates the two overlapped events, as the next test checks, and this
  // test closes them itself.
  CloseHandle(fresh.port.readOverlapped.hEvent);
  CloseHandle(fresh.port.writeOverlapped.hEvent);
  HWND window = createQuietMainWindow();
  ASSERT_NE(window, nullptr);
  // The record behind the window must hold the same path that computeSettingsFilePath gave above.
  EXPECT_STREQ(appStateOf(window)->iniFilePath, path);
  DestroyWindow(window);
}

TEST(SettingsFile, FreshRecordHoldsTheDefaults) {
  AppState state;
  EXPECT_TRUE(state.terminal.autoWrap);
  EXPECT_TRUE(state.options.displayErrors);
  EXPECT_TRUE(state.options.promptOnExit);
  EXPECT_EQ(state.line.portNumber, 1);
  EXPECT_EQ(state.line.baudRate, 38400u);
  EXPECT_EQ(state.line.byteSize, 8);
  // One combined check: each listed flag must start false.
  EXPECT_FALSE(state.port.connected || state.options.developerMode || state.options.localEcho ||
               state.terminal.newLine || state.caretShown || state.line.xonXoff);
  EXPECT_EQ(state.line.parity, 0);
  EXPECT_EQ(state.line.stopBits, 0);
  EXPECT_EQ(state.line.flowControl, 0);
  // A bare record starts with a white background; a load from a file without the key gives
  // 0x00D0FDFF instead (see the first-start test).
  EXPECT_EQ(state.backgroundColor, 0x00FFFFFFu);
  EXPECT_EQ(state.foregroundColor, 0u);
  for (const std::string* path :
       {&state.folders.basePath, &state.folders.exePath, &state.folders.configPath,
        &state.folders.fpgaPath, &state.folders.macroPath, &state.folders.rtemsPath,
        &state.folders.lastUsedPath, &state.options.controllerIp})
    EXPECT_TRUE(path->empty());
  // The whole screen buffer, 3200 characters, starts as spaces.
  EXPECT_EQ(std::string(state.terminal.screen, sizeof state.terminal.screen),
            std::string(3200, ' '));
  EXPECT_EQ(state.terminalLogFont.lfHeight, 14);
  EXPECT_EQ(state.terminalLogFont.lfCharSet, OEM_CHARSET);
  EXPECT_EQ(state.terminalLogFont.lfPitchAndFamily, 0x31);
  EXPECT_STREQ(state.terminalLogFont.lfFaceName, "FixedSys");
  EXPECT_EQ(state.terminalLogFont.lfWeight, 0);

  // Two distinct manual-reset events, not signalled.
  ASSERT_NE(state.port.readOverlapped.hEvent, nullptr);
  ASSERT_NE(state.port.writeOverlapped.hEvent, nullptr);
  EXPECT_NE(state.port.readOverlapped.hEvent, state.port.writeOverlapped.hEvent);
  // The event starts unsignalled, so a zero-timeout wait times out.
  EXPECT_EQ(WaitForSingleObject(state.port.readOverlapped.hEvent, 0),
            static_cast<DWORD>(WAIT_TIMEOUT));
  SetEvent(state.port.readOverlapped.hEvent);
  EXPECT_EQ(WaitForSingleObject(state.port.readOverlapped.hEvent, 0), WAIT_OBJECT_0);
  // A second zero-timeout wait still succeeds after the first one returned, which holds only for a
  // manual-reset event. An auto-reset event would have been reset by the first wait and would give
  // WAIT_TIMEOUT here.
  EXPECT_EQ(WaitForSingleObject(state.port.readOverlapped.hEvent, 0), WAIT_OBJECT_0)
      << "manual reset";
  CloseHandle(state.port.readOverlapped.hEvent);
  CloseHandle(state.port.writeOverlapped.hEvent);
}

TEST_F(StationRoots, EverySettingSurvivesASaveAndALoad) {
  // The folders named below must exist, or the load further down would ask the paths question and
  // the assertion on its result would not hold.
  makeStationTree("c:\\zel\\");
  ScratchFile ini;
  RecordWindow saved(ini.path());
  AppState& s = saved.state();
  s.options.promptOnExit = false;
  s.options.developerMode = true;
  s.folders.basePath = "c:\\zel\\";
  s.folders.exePath = "c:\\zel\\vovede_production\\";
  s.folders.configPath = "c:\\zel\\vovede_production\\config\\";
  s.folders.fpgaPath = "c:\\zel\\vovede_production\\fpga\\";
  s.folders.macroPath = "c:\\zel\\vovede_production\\macros\\";
  s.folders.rtemsPath = "c:\\zel\\vovede_production\\rtems\\";
  s.folders.lastUsedPath = "D:\\images\\test\\";
  s.options.controllerIp = "127.0.0.5";
  s.options.controllerId = -7;
  s.backgroundColor = 0x00030201;
  s.foregroundColor = 0x00FF8000;
  s.terminal.autoWrap = false;
  s.line.baudRate = 56000;
  s.line.byteSize = 7;
  s.options.displayErrors = false;
  s.line.flowControl = 6;
  s.options.localEcho = true;
  s.terminal.newLine = true;
  s.line.parity = 2;
  s.line.portNumber = 3;
  s.line.stopBits = 1;
  s.line.xonXoff = true;
  // The placement is set on the window itself, since the save reads XPos, YPos, Width and Height
  // from the window's rectangle.
  SetWindowPos(saved.hwnd(), nullptr, 50, 60, 500, 400, SWP_NOZORDER);
  ASSERT_TRUE(saveSettings(saved.hwnd()));

  // The forms in the file.
  const std::string& path = ini.path();
  EXPECT_EQ(iniValue(path, "General", "PromptOnExit"), "false");
  EXPECT_EQ(iniValue(path, "General", "DeveloperMode"), "true");
  EXPECT_EQ(iniValue(path, "Controller", "ID"), "-7");
  // A COLORREF keeps red in its low byte, so 0x00030201 is written red,green,blue as "1,2,3".
  EXPECT_EQ(iniValue(path, "Window", "Background"), "1,2,3");
  // 0x00FF8000 splits into red 0x00, green 0x80 and blue 0xFF, which is written as "0,128,255".
  EXPECT_EQ(iniValue(path, "Window", "Foreground"), "0,128,255");
  EXPECT_EQ(iniValue(path, "Window", "XPos"), "50");
  EXPECT_EQ(iniValue(path, "Window", "Height"), "400");
  EXPECT_EQ(iniValue(path, "Serial Port", "BaudRate"), "56000");
  EXPECT_EQ(iniValue(path, "Serial Port", "XonXoff"), "true");
  EXPECT_NE(ini.read().find("[Serial Port]\r\n"), std::string::npos);

  // Every key of the table: saved with a value other than its default (what
  // a file without the key gives), and read back into its field as it was.
  ScratchFile emptyIni;
  // A second record loaded from an empty file supplies each key's default value for the comparison
  // below.
  RecordWindow defaults(emptyIni.path());
  {
    // The empty file names no folder, so its load asks the paths question. Answering No keeps
    // autodetection from filling the folders, and the scope closes the answerer before the next
    // load.
    MessageBoxAnswerer question("Application Paths", IDNO);
    loadSettings(defaults.hwnd());
    ASSERT_TRUE(question.wait()) << "an empty file names no folder";
  }
  RecordWindow loaded(ini.path());
  ASSERT_TRUE(loadSettings(loaded.hwnd()));
  // The check walks the station's own key table, so a key added to that table without a value set
  // above fails its first expectation.
  for (const SettingsKey& entry : kSettingsKeys) {
    SCOPED_TRACE(std::string(entry.section) + "/" + entry.key);
    // The saved value must differ from the default; without this, a key the load ignores would
    // still pass the equality check that follows.
    EXPECT_NE(fieldText(entry.field(loaded.state())), fieldText(entry.field(defaults.state())));
    EXPECT_EQ(fieldText(entry.field(loaded.state())), fieldText(entry.field(s)));
  }
  // The colours are checked again as whole numbers, so that the red and blue bytes must come back
  // in their places.
  EXPECT_EQ(loaded.state().backgroundColor, 0x00030201u);
  EXPECT_EQ(loaded.state().foregroundColor, 0x00FF8000u);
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
  // "on" counts as false while "Yes" counts as true, so only some spellings read as true.
  EXPECT_FALSE(s.options.promptOnExit) << "on reads false";
  EXPECT_TRUE(s.options.developerMode) << "Yes reads true";
  // The file has no IP key, so the address takes the station's default.
  EXPECT_EQ(s.options.controllerIp, kDefaultControllerIp) << "absent address gives the default";
  // "12abc" reads its leading digits and stops at the first letter.
  EXPECT_EQ(s.options.controllerId, 12);
  // 300 is 0x12C and keeps 0x2C, which is 44, in the red byte; green and blue are 0, so the colour
  // is 44.
  EXPECT_EQ(s.backgroundColor, 44u) << "300 keeps its low 8 bits";
  // The space before 255 in "0, 255,0" is still read, giving green alone, 0x0000FF00.
  EXPECT_EQ(s.foregroundColor, 0x0000FF00u);
  EXPECT_TRUE(s.terminal.autoWrap) << "an empty value reads the default";
  // 257 is 0x101, and the one-byte field keeps 0x01.
  EXPECT_EQ(s.line.portNumber, 1) << "257 keeps its low 8 bits";
  // 264 is 0x108, and the one-byte field keeps 8.
  EXPECT_EQ(s.line.byteSize, 8) << "264 keeps its low 8 bits";
  // -1 stored in a one-byte field becomes 255.
  EXPECT_EQ(s.line.parity, 255);
  EXPECT_EQ(s.line.stopBits, 2);
  EXPECT_EQ(s.line.baudRate, 0u) << "no digits read as 0";
  EXPECT_FALSE(s.options.displayErrors);
}

// A hand-edited integer is written back in plain signed decimal: a field
// wider than the value keeps its sign, a one-byte field its low 8 bits.
struct IntegerCase {
  const char* name;
  const char* section;
  const char* key;
  const char* edited;
  const char* saved;
};

// Each case is edited into a file, loaded, saved and read back. -5 and -7 keep their sign in their
// wider fields; Port -1 becomes 255; Parity 258 becomes 258 - 256 = 2.
const IntegerCase kIntegerCases[] = {
    {"negative_baud_rate", "Serial Port", "BaudRate", "-5", "-5"},
    {"negative_controller_id", "Controller", "ID", "-7", "-7"},
    {"port_keeps_the_low_byte", "Serial Port", "Port", "-1", "255"},
    {"parity_keeps_the_low_byte", "Serial Port", "Parity", "258", "2"},
};

TEST_F(StationRoots, IntegersAreSavedInSignedDecimal) {
  makeStationTree("c:\\zel\\");
  for (const IntegerCase& c : kIntegerCases) {
    SCOPED_TRACE(c.name);
    ScratchFile ini;
    // The station folder lines come first so that the load finds every folder and asks no
    // question, leaving only the edited key to differ.
    ini.write(std::string(kStationFolderLines) + "[" + c.section + "]\r\n" + c.key + "=" +
              c.edited + "\r\n");
    RecordWindow window(ini.path());
    ASSERT_TRUE(loadSettings(window.hwnd()));
    ASSERT_TRUE(saveSettings(window.hwnd()));
    EXPECT_EQ(iniValue(ini.path(), c.section, c.key), c.saved);
  }
}

// First start: no settings file, so every default and empty folders; the
// path question comes before the window is visible, and on Yes the folders
// of an existing c:\zel tree are taken.
TEST_F(StationRoots, FirstStartAsksAndAutodetectsTheCTree) {
  makeStationTree("c:\\zel\\");
  char iniPath[MAX_PATH];
  computeSettingsFilePath(iniPath);
  // The real settings file at the computed path is removed, so the window's creation meets a first
  // start.
  DeleteFileA(iniPath);

  // The answerer must be running before the window is created, because the question is shown
  // during creation, while the window is still hidden.
  MessageBoxAnswerer question("Application Paths", IDYES);
  HWND window = createHiddenMainWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(question.wait());
  EXPECT_EQ(question.text(), kPathQuestion);
  EXPECT_EQ(question.owner(), window);
  EXPECT_FALSE(question.ownerWasVisible());

  const AppState& s = *appStateOf(window);
  EXPECT_EQ(s.folders.basePath, "c:\\zel\\");
  EXPECT_EQ(s.folders.exePath, "c:\\zel\\vovede_production\\");
  EXPECT_EQ(s.folders.configPath, "c:\\zel\\vovede_production\\config\\");
  EXPECT_EQ(s.folders.fpgaPath, "c:\\zel\\vovede_production\\fpga\\");
  EXPECT_EQ(s.folders.macroPath, "c:\\zel\\vovede_production\\macros\\");
  EXPECT_EQ(s.folders.rtemsPath, "c:\\zel\\vovede_production\\rtems\\");
  // Autodetection also sets the last-used folder to the found executable folder.
  EXPECT_EQ(s.folders.lastUsedPath, "c:\\zel\\vovede_production\\");
  EXPECT_EQ(s.options.controllerIp, kDefaultControllerIp);
  EXPECT_EQ(s.options.controllerId, 0);
  // 0x00D0FDFF is written below as red 0xFF = 255, green 0xFD = 253 and blue 0xD0 = 208.
  EXPECT_EQ(s.backgroundColor, 0x00D0FDFFu);
  EXPECT_EQ(s.foregroundColor, 0u);
  EXPECT_TRUE(s.options.promptOnExit);
  EXPECT_EQ(s.line.baudRate, 38400u);
  EXPECT_EQ(s.line.portNumber, 1);
  RECT r;
  GetWindowRect(window, &r);
  EXPECT_EQ(r.right - r.left, 560) << "no saved placement: the created size stays";
  EXPECT_EQ(r.bottom - r.top, 640);

  // The existing comment notes that destroying the window saves, so the file now holds the
  // autodetected folders and the default background.
  DestroyWindow(window);  // saves
  EXPECT_EQ(iniValue(iniPath, "Paths", "RtemsPath"), "c:\\zel\\vovede_production\\rtems\\");
  EXPECT_EQ(iniValue(iniPath, "Window", "Background"), "255,253,208");
  // The file sits in the user's real application data folder, so it is removed again here.
  DeleteFileA(iniPath);
}

TEST_F(StationRoots, AnsweringNoKeepsTheFoldersAsRead) {
  makeStationTree("c:\\zel\\");
  ScratchFile ini;
  // The named folder does not exist, so the load asks the question; No leaves the folders as the
  // file gave them.
  ini.write("[Paths]\r\nExePath=c:\\nowhere\\\r\n");
  RecordWindow window(ini.path());
  MessageBoxAnswerer question("Application Paths", IDNO);
  loadSettings(window.hwnd());
  ASSERT_TRUE(question.wait());
  EXPECT_EQ(window.state().folders.exePath, "c:\\nowhere\\");
  // BasePath is absent from the file and nothing was autodetected, so it stays empty.
  EXPECT_EQ(window.state().folders.basePath, "");
}

TEST_F(StationRoots, NetworkDriveRootWinsOverTheLocalOne) {
  makeStationTree("c:\\zel\\");
  makeStationTree("s:\\zel\\");
  ScratchFile ini;
  RecordWindow window(ini.path());
  // Both trees are complete, and autodetection takes the s: root.
  EXPECT_TRUE(autodetectPaths(window.hwnd()));
  EXPECT_EQ(window.state().folders.basePath, "s:\\zel\\");
  EXPECT_EQ(window.state().folders.rtemsPath, "s:\\zel\\vovede_production\\rtems\\");
  EXPECT_EQ(window.state().folders.lastUsedPath, "s:\\zel\\vovede_production\\");
}

TEST_F(StationRoots, RootWithoutRtemsFolderEmptiesEveryFolder) {
  // The s: root exists but lacks its rtems folder. Even so, the complete c: tree does not rescue
  // the detection, because the incomplete s: root makes it fail.
  makeStationTree("s:\\zel\\", /*withRtems=*/false);
  makeStationTree("c:\\zel\\");
  ScratchFile ini;
  RecordWindow window(ini.path());
  AppState& s = window.state();
  s.options.controllerIp = "127.0.0.1";
  // The failure box has only OK, so the answerer presses that.
  MessageBoxAnswerer failure("Application Paths", IDOK);
  EXPECT_FALSE(autodetectPaths(window.hwnd()));
  ASSERT_TRUE(failure.wait());
  EXPECT_EQ(failure.text(), kAutodetectFailure);
  EXPECT_EQ(failure.owner(), window.hwnd());
  // On failure every folder is emptied, not only the missing one.
  for (const std::string* path :
       {&s.folders.basePath, &s.folders.exePath, &s.folders.configPath, &s.folders.fpgaPath,
        &s.folders.macroPath, &s.folders.rtemsPath, &s.folders.lastUsedPath})
    EXPECT_EQ(*path, "");
  EXPECT_EQ(s.options.controllerIp, "127.0.0.1") << "only the folders are touched";
}

// A settings file in a folder that does not exist: one box for the whole
// save names the file and the system error, and nothing else changes.
TEST(SettingsFile, FileThatCannotBeWrittenIsReportedOncePerSave) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  // The process id makes the folder name unique to this run, and the folder is removed below so
  // that it is certainly missing.
  const std::string folder =
      std::string(temp) + "vyr-missing-" + std::to_string(GetCurrentProcessId());
  removeFolderTree(folder);
  const std::string path = folder + "\\vyr_eth.ini";
  RecordWindow window(path);
  window.state().options.controllerIp = "127.0.0.5";

  // The save runs twice, to show that each save shows exactly one box and not one per key written.
  for (int save = 1; save <= 2; ++save) {
    BoxWatcher boxes({"Error"});
    EXPECT_FALSE(saveSettings(window.hwnd()));
    const std::vector<SeenBox> shown = boxes.seen();
    ASSERT_EQ(shown.size(), 1u) << "save " << save;
    // 3 is the system's path-not-found error.
    EXPECT_EQ(shown[0].text, "Unable to save the settings to " + path + ", error: 3");
    EXPECT_EQ(shown[0].style, UINT(MB_ICONERROR | MB_OK));
    EXPECT_EQ(shown[0].owner, window.hwnd());
  }
  // The failed save must not create the missing folder.
  EXPECT_EQ(GetFileAttributesA(folder.c_str()), INVALID_FILE_ATTRIBUTES) << "no folder is made";
  EXPECT_EQ(window.state().options.controllerIp, "127.0.0.5");
}

// A new settings file holds its sections and keys in the order the station
// has always written them, which technicians' hand-kept files follow too.
// The order is written out here, apart from the station's own table.
TEST(SettingsFile, NewFileHoldsEverySectionAndKeyInItsOrder) {
  ScratchFile file;
  RecordWindow window(file.path());
  // A record that was never changed is saved into a fresh file, so every key is written.
  ASSERT_TRUE(saveSettings(window.hwnd()));

  const std::vector<std::string> expected = {"[General]",
                                             "PromptOnExit",
                                             "DeveloperMode",
                                             "[Paths]",
                                             "BasePath",
                                             "ExePath",
                                             "ConfigPath",
                                             "FpgaPath",
                                             "MacroPath",
                                             "RtemsPath",
                                             "LastUsedPath",
                                             "[Controller]",
                                             "IP",
                                             "ID",
                                             "[Window]",
                                             "XPos",
                                             "YPos",
                                             "Width",
                                             "Height",
                                             "Background",
                                             "Foreground",
                                             "[Serial Port]",
                                             "AutoWrap",
                                             "BaudRate",
                                             "ByteSize",
                                             "DisplayErrors",
                                             "FlowControl",
                                             "LocalEcho",
                                             "NewLine",
                                             "Parity",
                                             "Port",
                                             "StopBits",
                                             "XonXoff"};
  std::vector<std::string> found;
  const std::string text = file.read();
  // The file text is split on '\n', and a trailing '\r' is stripped from each line. When no '\n'
  // is left, end becomes the text's size, and start then passes it, which ends the loop.
  for (size_t start = 0, end; start < text.size(); start = end + 1) {
    end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    // A section header is kept whole, and a key line is cut at its '='. A line without '=' gets
    // npos from find, so substr keeps the whole line.
    found.push_back(line[0] == '[' ? line : line.substr(0, line.find('=')));
  }
  EXPECT_EQ(found, expected) << text;
}

TEST_F(StationRoots, MinimisedWindowLeavesThePlacementInTheFile) {
  ScratchFile ini;
  ini.write("[Window]\r\nXPos=11\r\nYPos=22\r\nWidth=333\r\nHeight=444\r\n");
  RecordWindow window(ini.path());
  // A minimised window's rectangle is not its restored placement, so a save while it is iconic
  // must keep the placement the file already holds.
  ShowWindow(window.hwnd(), SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(window.hwnd()));
  saveSettings(window.hwnd());
  EXPECT_EQ(iniValue(ini.path(), "Window", "XPos"), "11");
  EXPECT_EQ(iniValue(ini.path(), "Window", "YPos"), "22");
  EXPECT_EQ(iniValue(ini.path(), "Window", "Width"), "333");
  EXPECT_EQ(iniValue(ini.path(), "Window", "Height"), "444");
  // Only the placement is skipped; the other keys are still written, here with the default baud
  // rate.
  EXPECT_EQ(iniValue(ini.path(), "Serial Port", "BaudRate"), "38400") << "the rest is written";
}

TEST_F(StationRoots, PlacementOffEveryMonitorMovesNothing) {
  ScratchFile ini;
  // A position of -30000 by -30000 lies off every monitor.
  ini.write("[Window]\r\nXPos=-30000\r\nYPos=-30000\r\nWidth=300\r\nHeight=200\r\n");
  RecordWindow window(ini.path());
  RECT before, after;
  GetWindowRect(window.hwnd(), &before);
  // The file names no folder, so the load asks the paths question; answering No lets it finish.
  MessageBoxAnswerer question("Application Paths", IDNO);
  loadSettings(window.hwnd());
  question.wait();
  GetWindowRect(window.hwnd(), &after);
  // A placement off every monitor is ignored, and the window keeps the rectangle it was created
  // with.
  EXPECT_TRUE(EqualRect(&before, &after));
}

}  // namespace
