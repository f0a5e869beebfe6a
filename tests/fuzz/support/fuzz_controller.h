// A virtual controller for the harnesses, made as the native tests make one
// but with no pty and no network: a sandbox root with its two upload
// folders (made once per process, removed at exit), the power-on state, and
// the request lines of an input.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "controller.h"

namespace fuzz_controller {

inline const char* sandboxRoot() {
  static char root[] = "/tmp/vctl-fuzz-XXXXXX";
  static const bool made = [] {
    if (mkdtemp(root) == nullptr) std::abort();
    std::filesystem::create_directories(std::string(root) + "/update");
    std::filesystem::create_directories(std::string(root) + "/home/user");
    std::atexit([] { std::filesystem::remove_all(root); });
    return true;
  }();
  (void)made;
  return root;
}

inline void powerOn(vctl::Controller& ctl, bool firmware) {
  ctl.root = sandboxRoot();
  ctl.tftpPort = 6969;
  ctl.startInFirmware = firmware;
  std::lock_guard<std::mutex> lock(ctl.mu);
  vctl::resetToPowerOn(ctl);
}

// The input's lines as the servers' line reader gives them: split at LF,
// one CR before the LF dropped; at most `limit` lines.
inline std::vector<std::string> requestLines(const uint8_t* data, size_t size, size_t limit) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i <= size && lines.size() < limit; ++i) {
    if (i < size && data[i] != '\n') {
      line += static_cast<char>(data[i]);
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (i < size || !line.empty()) lines.push_back(line);
    line.clear();
  }
  return lines;
}

}  // namespace fuzz_controller
