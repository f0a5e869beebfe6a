// Loading configuration, FPGA and KVCL macro files into the running
// firmware: the operator picks the file, the FTP tool uploads it, then the
// controller is opened through the motion library and given the numbered
// commands that take the file in (for configuration and FPGA files the last
// one carries the model code that the file's name tells).
#include "maintenance/file_loading.h"

#include <cstdint>
#include <optional>
#include <string>

#include "maintenance/file_open_dialog.h"
#include "maintenance/image_transfer.h"
#include "maintenance/model_table.h"
#include "maintenance/transfer_tools.h"
#include "motionlib/motion_codes.h"
#include "motionlib/motion_controller.h"
#include "motionlib/motion_library.h"
#include "state/app_state.h"
#include "win32/error_box.h"

namespace {

enum class LoadedFile { Configuration, Fpga, Macro };

struct Loader {
  LoadedFile kind;
  const char* filter;
  const char* remoteFolder;
  int32_t lowestValidHandle;        // smaller KVOpen handles are errors
  const char* unknownModelMessage;  // followed by the file name
};

const Loader kConfigurationLoader = {
    LoadedFile::Configuration,
    "Config Files (*.hex)\0*.hex\0Text Files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0", "/update", 1,
    "Error unknown config file model: "};
const Loader kFpgaLoader = {
    LoadedFile::Fpga,
    "Fpga Files (*.hex)\0*.hex\0Text Files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0", "/update", 0,
    "Error unknown fpga file model: "};
const Loader kMacroLoader = {
    LoadedFile::Macro,
    "KVCL Files (*.vyr1)\0*.vyr1\0Text Files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0", "/home/user",
    0, nullptr};

// The FPGA dialog always starts here, whatever the FPGA folder setting says.
const char kFpgaDialogFolder[] = "c:\\zel\\vovede_production\\fpga";

constexpr int32_t kPrepareLoad = 61;
constexpr int32_t kLoadStage = 130;
constexpr int32_t kLoadAddress = 154;
constexpr uint32_t kLoadAddressValue = 0xB9000010;
constexpr int32_t kFileCode = 158;
constexpr int32_t kMacroName = 279;
constexpr int32_t kMacroRun = 273;

// The three commands that start every configuration and FPGA load, then the
// file's model code; 1 after the unknown-model message.
int sendModelCommands(HWND mainWindow, const Loader& loader, int32_t handle,
                      const std::string& fileName) {
  int32_t argument = 0;
  apiEntries.zelcmdex(handle, 0, kPrepareLoad, nullptr, kArgumentNone);
  argument = 0;
  apiEntries.zelcmdex(handle, 0, kLoadStage, &argument, kArgumentInteger);
  argument = static_cast<int32_t>(kLoadAddressValue);
  apiEntries.zelcmdex(handle, 0, kLoadAddress, &argument, kArgumentInteger);

  const std::optional<int32_t> code = loader.kind == LoadedFile::Configuration
                                          ? configurationCodeOf(fileName)
                                          : fpgaCodeOf(fileName);
  if (!code) {
    showErrorBox(mainWindow, loader.unknownModelMessage + fileName);
    return 1;
  }
  argument = *code;
  apiEntries.zelcmdex(handle, 0, kFileCode, &argument, kArgumentInteger);
  return 0;
}

void sendMacroCommands(int32_t handle, const std::string& fileName) {
  std::string name = fileName;
  apiEntries.zelcmdex(handle, 0, kMacroName, &name[0], kArgumentText);
  apiEntries.zelcmdex(handle, 0, kMacroRun, &name[0], kArgumentText);
}

int loadFile(HWND mainWindow, const Loader& loader, const std::string& initialFolder) {
  AppState* state = appStateOf(mainWindow);
  const std::optional<ChosenFile> chosen =
      chooseExistingFile(mainWindow, loader.filter, initialFolder.c_str());
  if (!chosen) return 1;
  setLastUsedPath(state, chosen->folder);
  if (runFtpUpload(mainWindow, chosen->folder, chosen->fileName, loader.remoteFolder) != 0)
    return 1;

  const std::optional<int32_t> handle =
      openMotionController(mainWindow, state->options.controllerId, loader.lowestValidHandle);
  if (!handle) return 1;
  int result = 0;
  if (loader.kind == LoadedFile::Macro)
    sendMacroCommands(*handle, chosen->fileName);
  else
    result = sendModelCommands(mainWindow, loader, *handle, chosen->fileName);
  apiEntries.KVClose(*handle);
  return result;
}

}  // namespace

int loadConfigFile(HWND mainWindow) {
  return loadFile(mainWindow, kConfigurationLoader, appStateOf(mainWindow)->folders.configPath);
}

int loadFpgaFile(HWND mainWindow) { return loadFile(mainWindow, kFpgaLoader, kFpgaDialogFolder); }

int loadMacroFile(HWND mainWindow) {
  return loadFile(mainWindow, kMacroLoader, appStateOf(mainWindow)->folders.macroPath);
}
