// Command line of vyr-eth-sim.
#pragma once

#include <cstdint>
#include <string>

namespace vctl {

struct SimOptions {
  std::string linkPath;  // stable symlink to the pty slave
  std::string host = "127.0.0.1";
  int tftpPort = 6969;
  int ftpPort = 2121;
  int motionPort = 7410;
  int controlPort = 7400;
  std::string root = "vyr-eth-root";
  bool firmware = false;
  std::string readyFile;
  bool help = false;
};

// Parses argv; false with *error (one line) on a bad option.
bool parseOptions(int argc, const char* const* argv, SimOptions* options, std::string* error);

std::string usageText();

}  // namespace vctl
