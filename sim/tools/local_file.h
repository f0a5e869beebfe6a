// The local file a stand-in tool uploads: read whole in binary mode, and
// its base name (what the controller stores it as). Platform-free.
#pragma once

#include <string>

namespace tools {

// Reads the file; false with *why (one line) when it cannot be read.
bool readLocalFile(const std::string& path, std::string* bytes, std::string* why);

// The part after the last '\', '/' or ':' ("" for a path ending in one).
std::string baseNameOf(const std::string& path);

// True when the text holds no control character (CR, LF, NUL, ...) that
// would change a protocol line, and is not empty.
bool plainArgument(const std::string& text);

}  // namespace tools
