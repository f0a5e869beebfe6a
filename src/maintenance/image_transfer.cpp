// Sending a firmware or FPGA image to the waiting boot monitor with the TFTP
// client: the standard image from the firmware-images folder, or in
// developer mode a file the operator picks.
#include "maintenance/image_transfer.h"

#include "maintenance/file_open_dialog.h"
#include "maintenance/transfer_tools.h"
#include "state/app_state.h"

namespace {

const char kImageFilter[] =
    "S-Record Files (*.hex)\0*.hex\0Text Files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0";

}  // namespace

void setLastUsedPath(AppState* state, const std::string& folder) {
  state->folders.lastUsedPath = folder;
}

int transferBootImage(HWND mainWindow, std::string imageName) {
  AppState* state = appStateOf(mainWindow);
  if (!state->options.developerMode)
    return runTftpUpload(mainWindow, state->folders.rtemsPath, imageName);

  const std::string initialFolder = state->folders.lastUsedPath;
  const std::optional<ChosenFile> chosen =
      chooseExistingFile(mainWindow, kImageFilter, initialFolder.c_str());
  if (!chosen) return 1;
  // Remembered before the transfer, so it holds even when the transfer fails.
  setLastUsedPath(state, chosen->folder);
  return runTftpUpload(mainWindow, chosen->folder, chosen->fileName);
}
