// Construction of the station's state record: defaults and the two
// overlapped events (the screen blanks itself). The settings file's path is
// left empty: loading the settings finds it.
#include "state/app_state.h"

#include <cstring>

AppState::AppState() {
  terminalLogFont.lfHeight = 14;
  terminalLogFont.lfCharSet = OEM_CHARSET;
  terminalLogFont.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  std::strcpy(terminalLogFont.lfFaceName, "FixedSys");

  // Unnamed, manual-reset, not signalled.
  port.readOverlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  port.writeOverlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
}
