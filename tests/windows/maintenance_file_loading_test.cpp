// Loading configuration, FPGA and macro files: the dialog each loader shows,
// the FTP upload of the chosen file, and the motion-library calls that
// follow, recorded by test entries put into the library's entry table.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "maintenance/file_loading.h"
#include "motionlib/motion_library.h"
#include "support/box_watcher.h"
#include "support/station_window.h"
#include "support/file_dialog_driver.h"
#include "support/scratch_folder.h"
#include "support/shown_box.h"
#include "support/tool_folder.h"

using box_watcher::BoxWatcher;
using file_dialog_driver::DialogView;
using file_dialog_driver::FileDialogDriver;
using scratch_folder::removeFolderTree;
using scratch_folder::ScratchFile;
using shown_box::SeenBox;
using station_window::RecordWindow;
using tool_folder::ToolFolder;

namespace {

// What the library entries were called with, one line per call.
std::vector<std::string> libraryCalls;
// Addresses are kept rather than values so IntegerArgumentsShareOneVariable can compare them;
// SetUp clears the list for each test.
std::vector<const void*> integerArguments;  // addresses passed with type 2
// recordOpen returns this as the handle, so each row chooses the success or failure code the
// loader sees; SetUp does not reset it, so a test that opens a controller sets it first.
int32_t openResult = 0;

// vsnprintf truncates to 511 characters and always terminates, so an overlong file name shortens
// the recorded line instead of overrunning the buffer.
std::string text(const char* format, ...) {
  char line[512];
  va_list values;
  va_start(values, format);
  vsnprintf(line, sizeof line, format, values);
  va_end(values);
  return line;
}

// Logs the controller id, open mode and name in the same layout as kOpen, so the expected call
// lists can be written as plain strings.
int32_t WINAPI recordOpen(int32_t controllerId, int32_t openMode, const char* name) {
  libraryCalls.push_back(text("KVOpen %d %d \"%s\"", controllerId, openMode, name));
  return openResult;
}

int32_t WINAPI recordClose(int32_t handle) {
  libraryCalls.push_back(text("KVClose %d", handle));
  return 0;
}

// Renders the argument by its type: a null and a non-null pointer of no type are told apart,
// integers are read and kept by address, and text is quoted; any other type leaves the value
// empty, so the line ends in "type N " with a trailing space.
int32_t WINAPI recordCommand(int32_t handle, int32_t reserved, int32_t command, void* argument,
                             int32_t type) {
  std::string value;
  if (type == kArgumentNone)
    value = argument == nullptr ? "none" : "none but a pointer";
  else if (type == kArgumentInteger) {
    // Reads four bytes through the pointer; %08X keeps leading zeros, so 130's argument shows as
    // 0x00000000 and matches the expected strings exactly.
    value = text("0x%08X", *static_cast<uint32_t*>(argument));
    integerArguments.push_back(argument);
  } else if (type == kArgumentText)
    value = text("\"%s\"", static_cast<const char*>(argument));
  libraryCalls.push_back(
      text("zelcmdex %d %d %d type %d %s", handle, reserved, command, type, value.c_str()));
  return 0;
}

// The fixed folder the FPGA dialog starts in, made for the test if missing
// and removed again afterwards.
class FixedFpgaFolder {
 public:
  // Picks the outermost missing level, so only what the test made is removed: if c:\zel exists but
  // vovede_production does not, made_ becomes c:\zel\vovede_production and c:\zel stays.
  FixedFpgaFolder() {
    for (const char* folder :
         {"c:\\zel", "c:\\zel\\vovede_production", "c:\\zel\\vovede_production\\fpga"})
      if (made_.empty() && !std::filesystem::exists(folder)) made_ = folder;
    // create_directories makes every missing level at once; nothing is made when all three already
    // exist.
    if (!made_.empty()) std::filesystem::create_directories("c:\\zel\\vovede_production\\fpga");
  }
  ~FixedFpgaFolder() {
    if (!made_.empty()) removeFolderTree(made_);
  }

 private:
  std::string made_;
};

using Loader = std::function<int(HWND)>;

class FileLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    // The table is saved by value and restored in TearDown, which gtest runs even after a failed
    // assertion, so the recording entries never outlive the test.
    savedEntries_ = apiEntries;
    apiEntries.KVOpen = recordOpen;
    apiEntries.KVClose = recordClose;
    apiEntries.zelcmdex = recordCommand;
    libraryCalls.clear();
    integerArguments.clear();
    state().folders.exePath = toolFolder_.tools();
    state().options.controllerIp = "127.0.0.1";
    state().options.controllerId = 7;
    state().folders.configPath = toolFolder_.files() + "config\\";
    state().folders.fpgaPath = toolFolder_.files() + "fpga\\";
    state().folders.macroPath = toolFolder_.files() + "macros\\";
    // A folder no dialog ever picks, so a test can tell whether a loader changed it.
    state().folders.lastUsedPath = "c:\\before\\";
    // The three folders exist so each dialog can start in its own; CreateDirectoryA's failure on
    // an existing folder does not matter here.
    for (const std::string& folder :
         {state().folders.configPath, state().folders.fpgaPath, state().folders.macroPath})
      CreateDirectoryA(folder.c_str(), nullptr);
    toolFolder_.installTool("ncftpput.exe");
  }
  void TearDown() override { apiEntries = savedEntries_; }
  AppState& state() const { return window_.state(); }

  // Runs a loader with the dialog answered by `choose` ("" cancels).
  int load(const Loader& loader, const std::string& choose) {
    // The watcher and the dialog driver both exist for the whole loader call, so the dialog and
    // any box it raises are answered and recorded.
    BoxWatcher watcher;
    FileDialogDriver driver(choose);
    const int result = loader(window_.hwnd());
    dialog_ = driver.finish();
    boxes_ = watcher.seen();
    return result;
  }
  // Returns "" for no box, a marker for several, or "caption: text" after checking the box is
  // owned by the window and shows only an error icon and OK; each call covers only the last load.
  std::string onlyBox() const {
    if (boxes_.empty()) return "";
    if (boxes_.size() > 1) return "more than one box";
    EXPECT_EQ(boxes_[0].owner, window_.hwnd());
    EXPECT_EQ(boxes_[0].style, UINT(MB_ICONERROR | MB_OK)) << boxes_[0].text;
    return boxes_[0].caption + ": " + boxes_[0].text;
  }

  ApiEntryTable savedEntries_;
  FixedFpgaFolder fixedFpgaFolder_;  // removed after the tool folder has reset the current folder
  ToolFolder toolFolder_;
  RecordWindow window_{ScratchFile().path()};
  DialogView dialog_;
  std::vector<SeenBox> boxes_;
};

// Every loader opens controller 7 from SetUp with mode 2 and an empty name, so this is the first
// call of every expected list.
const char kOpen[] = "KVOpen 7 2 \"\"";

// Expected calls when the open succeeds: commands 61, 130 and 154, then 158 with the model code
// only if the file name was recognised (code not null), then the close, which unknown-model rows
// still get.
std::vector<std::string> modelCommands(int handle, const char* code) {
  std::vector<std::string> calls = {
      kOpen,
      text("zelcmdex %d 0 61 type 0 none", handle),
      text("zelcmdex %d 0 130 type 2 0x00000000", handle),
      text("zelcmdex %d 0 154 type 2 0xB9000010", handle),
  };
  if (code != nullptr) calls.push_back(text("zelcmdex %d 0 158 type 2 %s", handle, code));
  calls.push_back(text("KVClose %d", handle));
  return calls;
}

// openResult is what recordOpen returns, result is the loader's return value and box is what
// onlyBox should give.
struct LoadRow {
  const char* name;
  Loader loader;
  const char* file;  // below the scratch files folder
  int32_t openResult;
  int result;
  std::vector<std::string> calls;
  std::string box;
};

TEST_F(FileLoading, UploadsThenSendsTheCommandsOfTheFile) {
  const std::string unknownConfig = "Error: Error unknown config file model: ";
  const std::string unknownFpga = "Error: Error unknown fpga file model: ";
  const std::string refused = "Error: Unable to open KVAPI handle to controller, error: ";
  // Only the low 16 bits count as the handle: 0x00030005 gives 5 and loads, while 0x0001FFFE gives
  // 0xFFFE, read as -2 and refused with "-2" in the box.
  const LoadRow rows[] = {
      {"config 5084", loadConfigFile, "config\\vovede5084_axis8.hex", 5, 0,
       modelCommands(5, "0x000003EC"), ""},
      {"config 5008", loadConfigFile, "config\\vovede5008.hex", 1, 0,
       modelCommands(1, "0x000003ED"), ""},
      {"config upper case", loadConfigFile, "config\\VOVEDE5084.hex", 5, 1,
       modelCommands(5, nullptr), unknownConfig + "VOVEDE5084.hex"},
      {"config prefix not first", loadConfigFile, "config\\cfg_vovede5084.hex", 5, 1,
       modelCommands(5, nullptr), unknownConfig + "cfg_vovede5084.hex"},
      {"config handle 0 refused",
       loadConfigFile,
       "config\\vovede5084.hex",
       0,
       1,
       {kOpen},
       refused + "0"},
      {"config handle -2",
       loadConfigFile,
       "config\\vovede5084.hex",
       -2,
       1,
       {kOpen},
       refused + "-2"},
      {"config low 16 bits make the handle", loadConfigFile, "config\\vovede5084.hex", 0x00030005,
       0, modelCommands(5, "0x000003EC"), ""},
      {"config low 16 bits negative",
       loadConfigFile,
       "config\\vovede5084.hex",
       0x0001FFFE,
       1,
       {kOpen},
       refused + "-2"},
      {"fpga 5040 with handle 0", loadFpgaFile, "fpga\\gatefab_5040.hex", 0, 0,
       modelCommands(0, "0x0000000B"), ""},
      {"fpga 5084", loadFpgaFile, "fpga\\gatefab_5084.hex", 3, 0, modelCommands(3, "0x0000000E"),
       ""},
      {"fpga suffix", loadFpgaFile, "fpga\\gatefab_5040_b.hex", 3, 1, modelCommands(3, nullptr),
       unknownFpga + "gatefab_5040_b.hex"},
      {"fpga upper-case initial", loadFpgaFile, "fpga\\Gatefab_5040.hex", 3, 1,
       modelCommands(3, nullptr), unknownFpga + "Gatefab_5040.hex"},
      {"fpga handle -2", loadFpgaFile, "fpga\\gatefab_5040.hex", -2, 1, {kOpen}, refused + "-2"},
      {"macro with handle 0",
       loadMacroFile,
       "elsewhere\\home_all.vyr1",
       0,
       0,
       {kOpen, "zelcmdex 0 0 279 type 5 \"home_all.vyr1\"",
        "zelcmdex 0 0 273 type 5 \"home_all.vyr1\"", "KVClose 0"},
       ""},
      {"macro handle -1", loadMacroFile, "macros\\home_all.vyr1", -1, 1, {kOpen}, refused + "-1"},
  };
  for (const LoadRow& row : rows) {
    libraryCalls.clear();
    openResult = row.openResult;
    // writeFile returns the full path, which the driver types into the dialog.
    const std::string chosen = toolFolder_.writeFile(row.file);
    EXPECT_EQ(load(row.loader, chosen), row.result) << row.name;
    EXPECT_TRUE(dialog_.found && !dialog_.refused) << row.name;
    EXPECT_EQ(libraryCalls, row.calls) << row.name;
    EXPECT_EQ(onlyBox(), row.box) << row.name;
    // Everything up to and including the last backslash, e.g. ...\config\vovede5008.hex gives
    // ...\config\; the macro row picks from "elsewhere", so lastUsedPath follows the chosen file,
    // not the macro folder setting.
    const std::string folder = chosen.substr(0, chosen.rfind('\\') + 1);
    EXPECT_EQ(state().folders.lastUsedPath, folder) << row.name;
  }
}

struct DialogRow {
  const char* name;
  Loader loader;
  const char* file;
  std::string startFolder;  // without the trailing backslash
  const char* firstFilter;
  const char* remoteFolder;
};

TEST_F(FileLoading, EachLoaderHasItsDialogAndRemoteFolder) {
  // Handle 1 makes every open succeed, so this test looks only at the dialog and the upload.
  openResult = 1;
  const DialogRow rows[] = {
      {"config", loadConfigFile, "pick\\vovede5004.hex", toolFolder_.files() + "config",
       "Config Files (*.hex)", "/update"},
      {"fpga ignores the FPGA folder setting", loadFpgaFile, "pick\\gatefab_5004.hex",
       "C:\\zel\\vovede_production\\fpga", "Fpga Files (*.hex)", "/update"},
      {"macro", loadMacroFile, "pick\\home_all.vyr1", toolFolder_.files() + "macros",
       "KVCL Files (*.vyr1)", "/home/user"},
  };
  for (const DialogRow& row : rows) {
    const std::string chosen = toolFolder_.writeFile(row.file);
    EXPECT_EQ(load(row.loader, chosen), 0) << row.name << ": " << onlyBox();
    EXPECT_EQ(dialog_.caption, "Open") << row.name;
    // Compared without case, since the expected FPGA start folder is written "C:\\zel" while
    // FixedFpgaFolder makes "c:\\zel".
    EXPECT_EQ(CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, dialog_.folder.c_str(), -1,
                             row.startFolder.c_str(), -1),
              CSTR_EQUAL)
        << row.name << ": opened in " << dialog_.folder;
    EXPECT_EQ(dialog_.fileName, "") << row.name;
    EXPECT_EQ(dialog_.filter, row.firstFilter) << row.name;
    // The filters joined with '|': the loader's own first, then text and all files.
    EXPECT_EQ(dialog_.filterList,
              std::string(row.firstFilter) + "|Text Files (*.txt)|All Files (*.*)")
        << row.name;
    ASSERT_TRUE(toolFolder_.lastRun()) << row.name;
    // The upload command is the quoted tool path, the controller IP, the loader's remote folder
    // and the quoted chosen file.
    EXPECT_EQ(toolFolder_.lastRun()->commandLine, "\"" + toolFolder_.tools() +
                                                      "ncftpput.exe\" 127.0.0.1 " +
                                                      row.remoteFolder + " \"" + chosen + "\"")
        << row.name;
  }
}

// An empty choice cancels, and each loader then returns 1; the last load types a missing file,
// which the dialog refuses.
TEST_F(FileLoading, CancelledOrRefusedDialogLoadsNothing) {
  for (const Loader& loader :
       {Loader(loadConfigFile), Loader(loadFpgaFile), Loader(loadMacroFile)}) {
    EXPECT_EQ(load(loader, ""), 1);
    EXPECT_TRUE(dialog_.found);
  }
  EXPECT_EQ(load(loadConfigFile, state().folders.configPath + "vovede5084_missing.hex"), 1);
  EXPECT_TRUE(dialog_.refused) << "the dialog took a file that does not exist";
  // These checks run after all four loads, so they cover each of them: nothing uploaded, no
  // library call, lastUsedPath untouched.
  EXPECT_FALSE(toolFolder_.lastRun()) << "a file was uploaded";
  EXPECT_TRUE(libraryCalls.empty());
  EXPECT_EQ(state().folders.lastUsedPath, "c:\\before\\");
  EXPECT_EQ(onlyBox(), "");
}

TEST_F(FileLoading, FailedUploadOpensNoController) {
  // The upload tool is reinstalled to exit with 3; the loader reports that code and never opens
  // the controller, yet lastUsedPath already names the chosen folder, so it is saved before the
  // upload.
  toolFolder_.installTool("ncftpput.exe", "exit 3");
  const std::string chosen = toolFolder_.writeFile("config\\vovede5084.hex");
  EXPECT_EQ(load(loadConfigFile, chosen), 1);
  EXPECT_EQ(onlyBox(), "Error: Ncftpput returned error 3");
  EXPECT_TRUE(libraryCalls.empty());
  EXPECT_EQ(state().folders.lastUsedPath, toolFolder_.files() + "config\\");
}

TEST_F(FileLoading, IntegerArgumentsShareOneVariable) {
  openResult = 2;
  EXPECT_EQ(load(loadFpgaFile, toolFolder_.writeFile("fpga\\gatefab_5080.hex")), 0);
  // Three integer arguments means 130, 154 and the model command 158 were all sent; comparing
  // neighbours shows all three passed the same address.
  ASSERT_EQ(integerArguments.size(), 3u);
  EXPECT_EQ(integerArguments[0], integerArguments[1]);
  EXPECT_EQ(integerArguments[1], integerArguments[2]);
}

}  // namespace
