// The entry names of the maker's two motion libraries in the station's
// resolution order, made from the station's own entry lists (the X-macro
// lists api_entries.inc and dialogs_entries.inc, which the simulation
// libraries take too): what a library must export and what each slot of the
// station's entry tables must hold. Only those two lists come from src/.
#pragma once

#include <string>
#include <vector>

namespace motion_entry_names {

#pragma push_macro("MOTION_ENTRY")
#undef MOTION_ENTRY
#define MOTION_ENTRY(name, bytes, use) #name,

// kvapi32.dll's entries.
inline const std::vector<std::string>& apiEntryNames() {
  static const std::vector<std::string> names = {
#include "../../src/motionlib/api_entries.inc"
  };
  return names;
}

// kvdlg32.dll's entries.
inline const std::vector<std::string>& dialogsEntryNames() {
  static const std::vector<std::string> names = {
#include "../../src/motionlib/dialogs_entries.inc"
  };
  return names;
}

#undef MOTION_ENTRY
#pragma pop_macro("MOTION_ENTRY")

}  // namespace motion_entry_names
