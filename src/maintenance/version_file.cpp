// Reading the firmware version file.
#include "maintenance/version_file.h"

#include <cstdio>

std::optional<std::string> readVersionLine(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return std::nullopt;
  // An empty file gives no line at all: the buffer then stays empty.
  char line[kVersionLineBufferSize] = {};
  if (std::fgets(line, sizeof line, file) == nullptr) line[0] = '\0';
  std::fclose(file);
  return std::string(line);
}

std::string versionMessage(const std::string& line) { return "RTEMS firmware version: " + line; }

std::string versionFileErrorMessage(const std::string& path) {
  return "Error opening " + path + ". Check the application paths in \"Tools | Options\".";
}
