// The names a loaded module exports, read from its own export directory.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace module_exports {

// The names a module exports, from its export directory, in table order.
std::vector<std::string> exportedNames(HMODULE module);

}  // namespace module_exports
