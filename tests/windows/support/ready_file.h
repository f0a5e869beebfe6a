// The ready file a fixture writes once it serves (scripts/fixture): lines
// "key=value" (port=, control=, root=, ...), found through the environment
// variable CTest gives the tests that require the fixture.
#pragma once

#include <map>
#include <string>

namespace ready_file {

// The values of the ready file the environment variable names, by key (a
// key given twice keeps its last value); empty when the variable is not set
// or the file cannot be read.
std::map<std::string, std::string> readyValues(const char* variable);

// One value as a number (0 when it is missing).
int readyNumber(const std::map<std::string, std::string>& values, const std::string& key);

}  // namespace ready_file
