// Reading a fixture's ready file (see the header).
#include "support/ready_file.h"

#include <cstdlib>
#include <fstream>

namespace ready_file {

std::map<std::string, std::string> readyValues(const char* variable) {
  std::map<std::string, std::string> values;
  const char* path = getenv(variable);
  if (path == nullptr) return values;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    // The '\r' is stripped so files with CRLF line ends read the same.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t eq = line.find('=');
    // The line is split at its first '=': "root=a=b" gives key "root" and value "a=b". Lines
    // without '=' are skipped, and a later duplicate key overwrites an earlier one.
    if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return values;
}

int readyNumber(const std::map<std::string, std::string>& values, const std::string& key) {
  const auto found = values.find(key);
  // atoi also gives 0 for a value that is not a number.
  return found == values.end() ? 0 : atoi(found->second.c_str());
}

}  // namespace ready_file
