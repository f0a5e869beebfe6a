// The boot monitor's command sequences of the production menu, as data: the
// line shown in the terminal first, the commands sent with the pause after
// each, and the standard image sent at the end of the two loads.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

struct BootMonitorSend {
  std::string_view bytes;  // sent exactly, line end included
  uint32_t pauseAfterMs;   // 0: no pause
};

struct BootMonitorSequence {
  std::string_view terminalLine;  // ends with the monitor's prompt "PMON> "
  std::vector<BootMonitorSend> sends;
  const char* imageName;  // standard image to transfer afterwards, or null
};

extern const BootMonitorSequence kLoadFirmwareSequence;      // 1100
extern const BootMonitorSequence kRunFirmwareSequence;       // 1110
extern const BootMonitorSequence kCopyFirmwareSequence;      // 1120
extern const BootMonitorSequence kLoadFpgaImageSequence;     // 1130
extern const BootMonitorSequence kCopyFpgaImageSequence;     // 1140
extern const BootMonitorSequence kResetFlashConfigSequence;  // 1300
