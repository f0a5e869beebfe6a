// Construction of the station's state record: defaults, the two overlapped
// events and a blank screen. The settings file's path is left empty: loading
// the settings finds it.
#include "state/app_state.h"

#include <cstring>

AppState::AppState() {
  terminalLogFont.lfHeight = 14;
  terminalLogFont.lfCharSet = OEM_CHARSET;
  terminalLogFont.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  std::strcpy(terminalLogFont.lfFaceName, "FixedSys");

  // Unnamed, manual-reset, not signalled.
  readOverlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  writeOverlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);

  std::memset(screen, ' ', sizeof screen);
}
