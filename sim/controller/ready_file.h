// The ready file vyr-eth-sim writes once everything listens: key=value
// lines (pty, link, host, tftp_port, ftp_port, motion_port, control_port,
// root, pid). Written by the simulator, read by scripts and tests.
#pragma once

#include <string>

namespace vctl {

struct ReadyInfo {
  std::string pty;
  std::string link;
  std::string host;
  std::string root;
  int pid = 0;
  int tftpPort = 0, ftpPort = 0, motionPort = 0, controlPort = 0;
};

// Writes atomically (temporary file, then rename).
bool writeReadyFile(const std::string& path, const ReadyInfo& info, std::string* error);

// Reads a complete ready file; false while it is missing or incomplete.
bool readReadyFile(const std::string& path, ReadyInfo* info);

}  // namespace vctl
