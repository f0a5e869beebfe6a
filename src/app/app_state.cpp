// Construction of the station's state record: defaults, the two overlapped
// events, the settings file path and a blank screen.
#include "app/app_state.h"

#include <cstring>

#include "app/settings_file.h"

AppState::AppState() {
  terminalLogFont.lfHeight = 14;
  terminalLogFont.lfCharSet = OEM_CHARSET;
  terminalLogFont.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  std::strcpy(terminalLogFont.lfFaceName, "FixedSys");

  // Unnamed, manual-reset, not signalled.
  readOverlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  writeOverlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);

  computeSettingsFilePath(iniFilePath);
  std::memset(screen, ' ', sizeof screen);
}
