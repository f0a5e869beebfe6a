// kvdlg32.dll of the simulation: registers the lamp class while loaded,
// shows a small about box, and provides the other dialogs entries as stubs
// (result -9; list and argument sizes from the station's
// motionlib/dialogs_entries.inc).
#include <windows.h>

#include <string>
#include <type_traits>

#include "kvsim_codes.h"
#include "led_lamp.h"
#include "motionlib/motion_library.h"
#include "sim_settings.h"
#include "stub_entry.h"

extern "C" {

// A modal about box under the given title (the window's caption) naming
// the simulation library, its version and the controller it drives.
int32_t WINAPI KVDLG_AboutBox(HWND owner, const char* title, int32_t reserved) {
  (void)reserved;
  kvsim::SimSettingsInput input =
      kvsim::readSimSettings(kvsim::moduleFolder(reinterpret_cast<const void*>(&KVDLG_AboutBox)),
                             kvsim::SimService::Motion);
  kvsim::SimEndpoint endpoint = kvsim::resolveSimEndpoint(input, kvsim::SimService::Motion);
  std::string text = std::string("Kinetic Vector motion libraries: VYR-ETH simulation, version ") +
                     kvsim::kSimulationVersion +
                     "\n\nkvapi32.dll and kvdlg32.dll drive the virtual VYR-ETH controller";
  if (endpoint.ok)
    text += " at " + endpoint.host + ":" + std::to_string(endpoint.port) + ".";
  else
    text += "; its settings are refused: " + endpoint.problem + ".";
  MessageBoxA(owner, text.c_str(),
              title != nullptr && title[0] != '\0' ? title : "About the motion libraries",
              MB_OK | MB_ICONINFORMATION);
  return kvsim::kOk;
}

}  // extern "C"

static_assert(std::is_same<decltype(&KVDLG_AboutBox), KVDLG_AboutBoxEntry>::value,
              "KVDLG_AboutBox");

#define MOTION_ENTRY(name, bytes, use) KV_STUB_##use(name, bytes)
#include "motionlib/dialogs_entries.inc"
#undef MOTION_ENTRY

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(module);
    registerLedLampClass(module);
  } else if (reason == DLL_PROCESS_DETACH) {
    unregisterLedLampClass(module);
  }
  return TRUE;
}
