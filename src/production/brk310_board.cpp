// The BRK-310 board test: the test macro goes up to the controller by FTP,
// then two lines run it. The controller's output shows in the terminal only.
#include "production/brk310_board.h"

#include "maintenance/transfer_tools.h"
#include "production/kvcl_lines.h"
#include "production/serial_lines.h"
#include "state/app_state.h"

namespace {

constexpr DWORD kBetweenLinesPauseMs = 100;
constexpr DWORD kAfterCommandPauseMs = 500;

}  // namespace

void runBrk310Test(HWND mainWindow) {
  const AppState& state = *appStateOf(mainWindow);
  // A failed upload has already been reported; nothing goes to the controller.
  if (runFtpUpload(mainWindow, state.folders.exePath, kBrk310TestFile, kBrk310RemoteFolder) == 0) {
    sendLine(mainWindow, kBrk310RunLine);
    Sleep(kBetweenLinesPauseMs);
    sendLine(mainWindow, kBrk310StartLine);
  }
  Sleep(kAfterCommandPauseMs);
}
