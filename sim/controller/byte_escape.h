// Text form of raw console bytes for the control interface: printable ASCII
// stays, backslash, CR, LF and TAB become \\ \r \n \t, anything else \xHH.
#pragma once

#include <string>

namespace vctl {

std::string escapeBytes(const std::string& bytes);

// Reverses escapeBytes (also used to decode `say` text). Unknown escapes
// are kept as written.
std::string unescapeBytes(const std::string& text);

}  // namespace vctl
