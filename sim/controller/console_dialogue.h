// The console's side of the conversation: turns bytes typed by the station
// into echo and answers, dispatching complete lines to the boot monitor or
// the firmware depending on the mode.
#pragma once

#include <string>

#include "controller.h"

namespace vctl {

// The longest line the console keeps; a byte beyond it rings the bell
// instead of joining the line.
constexpr size_t kMaxConsoleLine = 1024;

// Feeds received bytes; returns everything the controller prints in answer
// (echo, answers, prompts). Caller holds ctl.mu.
std::string feedConsole(Controller& ctl, const std::string& bytes);

// Runs one complete line in the boot monitor; returns the answer including
// the next prompt (none while it waits for an image). Caller holds ctl.mu.
std::string bootMonitorLine(Controller& ctl, const std::string& line);

// Runs one complete KVCL line in the firmware; returns the answer including
// the next prompt. Caller holds ctl.mu.
std::string firmwareLine(Controller& ctl, const std::string& line);

// Text printed when the controller (re)starts into the boot monitor.
std::string bootMonitorBanner();

// Banner and prompt printed when the firmware starts.
std::string firmwareBanner(const std::string& version, uint32_t address);

}  // namespace vctl
