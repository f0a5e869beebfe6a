// The DAC test pattern, started and stopped by the check item "Enable DAC
// Test" of the main window's menu; the check mark is the test's only state.
#include "production/dac_pattern.h"

#include "production/kvcl_lines.h"
#include "production/serial_lines.h"
#include "res/resource.h"

namespace {

constexpr DWORD kLinePauseMs = 10;
constexpr DWORD kAfterCommandPauseMs = 500;

bool dacTestItemChecked(HMENU menu) {
  const UINT state = GetMenuState(menu, IDM_DAC_TEST, MF_BYCOMMAND);
  return state != static_cast<UINT>(-1) && (state & MF_CHECKED) != 0;
}

}  // namespace

void toggleDacTest(HWND mainWindow) {
  HMENU menu = GetMenu(mainWindow);
  if (dacTestItemChecked(menu)) {
    CheckMenuItem(menu, IDM_DAC_TEST, MF_BYCOMMAND | MF_UNCHECKED);
    sendDacTest(mainWindow, false);
  } else {
    CheckMenuItem(menu, IDM_DAC_TEST, MF_BYCOMMAND | MF_CHECKED);
    sendDacTest(mainWindow, true);
  }
  Sleep(kAfterCommandPauseMs);
}

void sendDacTest(HWND mainWindow, bool enable) {
  if (!enable) {
    sendLine(mainWindow, kDacTestStopLine);
    return;
  }
  for (int axis = 1; axis <= kDacTestAxes; ++axis) {
    sendLine(mainWindow, dacPatternDefinitionLine(axis));
    Sleep(kLinePauseMs);
  }
  for (int axis = 1; axis <= kDacTestAxes; ++axis) {
    sendLine(mainWindow, dacPatternStartLine(axis));
    Sleep(kLinePauseMs);
  }
}
