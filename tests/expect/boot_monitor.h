// The boot-monitor commands as the controller must receive them, written out
// once from their documented texts for every layer's tests (not taken from
// the station's own tables in src/maintenance, so that a fault there shows):
// the terminal line the station shows, each line sent with its byte count
// and the pause after it, and the standard image the command transfers.
#pragma once

#include <cstddef>
#include <vector>

namespace boot_monitor {

struct Send {
  const char* bytes;
  size_t count;
  unsigned pauseMs;  // after the line, before anything else is sent
};

struct Command {
  int menuId;  // the menu command that runs it
  const char* name;
  const char* terminalLine;  // shown in the terminal, prompt included
  size_t terminalCount;
  std::vector<Send> sends;
  const char* imageName;  // the standard image it transfers, or null
};

// The pauses of a command added up: the least time it can take.
inline unsigned pausesMs(const Command& command) {
  unsigned sum = 0;
  for (const Send& send : command.sends) sum += send.pauseMs;
  return sum;
}

// The six commands in menu order.
inline const std::vector<Command>& commands() {
  static const std::vector<Command> table = {
      {1100,
       "Load Firmware To Ram",
       "Loading firmware to controller ram\r\nPMON> ",
       42,
       {{"set hostport ethernet\n", 22, 500}, {"load 1000000\n", 13, 500}},
       "rtems-vovede.hex"},
      {1110,
       "Run Firmware From Ram",
       "Running firmware from controller ram\r\nPMON> ",
       44,
       {{"copy 81030000 80030000 300000\n", 30, 2000}, {"g 80030000\n", 11, 2000}, {"ve\n", 3, 0}},
       nullptr},
      {1120,
       "Copy Firmware From Ram To Flash",
       "Copying firmware to controller flash\r\nPMON> ",
       44,
       {{"copy -f 81030000 b0000000 300000\n", 33, 0}},
       nullptr},
      {1130,
       "Load FPGA Image To Ram",
       "Loading FPGA image to controller ram\r\nPMON> ",
       44,
       {{"set hostport ethernet\n", 22, 500}, {"load 1000000\n", 13, 500}},
       "gatefab-vovede.hex"},
      {1140,
       "Copy FPGA Image From Ram To Flash",
       "Copying FPGA image to controller flash\r\nPMON> ",
       46,
       {{"copy -f 81030000 b0400000 300000\n", 33, 0}},
       nullptr},
      {1300,
       "Reset Flash Config Data",
       "Resetting controller config to factory default\r\nPMON> ",
       54,
       {{"fill 81000000 8100ffff ff\r", 26, 500}, {"copy -f 81000000 b03f0000 800\r", 30, 500}},
       nullptr},
  };
  return table;
}

// The command a menu id runs; it must be one of the six.
inline const Command& command(int menuId) {
  for (const Command& entry : commands())
    if (entry.menuId == menuId) return entry;
  static const Command none{};
  return none;
}

}  // namespace boot_monitor
