// The virtual controller the simulation tests share: found through the ready
// file named by VYR_SIM_READY (its ports and sandbox), driven through its
// control interface over loopback, and typed at on its console through COM4.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace sim_controller {

// The running virtual controller, or present == false when there is none
// (the host tree was not built).
struct SimController {
  bool present = false;
  int tftpPort = 0, ftpPort = 0, motionPort = 0, controlPort = 0;
  std::string root;  // its sandbox folder (a Unix path; readable as is under Wine)
};
SimController simController();

// One request on the control interface; the reply lines up to and
// including the closing "ok..." or "err..." line (empty on no connection).
std::vector<std::string> controlRequest(const SimController& sim, const std::string& request);
// The last line of the reply ("ok ...", "err ...").
std::string controlStatus(const SimController& sim, const std::string& request);
// A state value ("get KEY" without the "ok ").
std::string controlValue(const SimController& sim, const std::string& key);
// Back to power-on, faults cleared, then the given mode (pmon or firmware);
// false when the controller did not agree.
bool prepareController(const SimController& sim, const char* mode);

// Polls a state value until it equals `want` or the time is up.
bool waitForValue(const SimController& sim, const std::string& key, const std::string& want,
                  DWORD timeoutMs);

// Whether any of the lines (of a reply such as the controller's log)
// holds the text.
bool logHas(const std::vector<std::string>& lines, const std::string& text);

// Types text on the controller's console through COM4, as the station does
// on its COM port; false when the port cannot be used.
bool typeOnConsole(const std::string& text);

}  // namespace sim_controller
