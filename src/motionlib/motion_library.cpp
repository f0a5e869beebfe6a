// Binding of the two motion-control libraries: load by file name, then look
// every entry up by its exact name, in the order of the entry lists.
#include "motionlib/motion_library.h"

ApiEntryTable apiEntries = {};
DialogsEntryTable dialogsEntries = {};

namespace {

// The slots of a table in resolution order, with their names.
struct Slot {
  const char* name;
  FARPROC* slot;
};

template <size_t N>
int bindLibrary(const char* fileName, const Slot (&slots)[N]) {
  HMODULE library = LoadLibraryA(fileName);
  if (library == nullptr) return kBindLibraryNotLoaded;
  for (const Slot& entry : slots) {
    *entry.slot = GetProcAddress(library, entry.name);
    if (*entry.slot == nullptr) return kBindEntryMissing;
  }
  return kBindOk;
}

// The entry lists give both tables: each slot with its own name.
#define MOTION_ENTRY(name, bytes, use) {#name, reinterpret_cast<FARPROC*>(&MOTION_TABLE.name)},

#define MOTION_TABLE apiEntries
const Slot kApiSlots[] = {
#include "motionlib/api_entries.inc"
};
#undef MOTION_TABLE

#define MOTION_TABLE dialogsEntries
const Slot kDialogsSlots[] = {
#include "motionlib/dialogs_entries.inc"
};
#undef MOTION_TABLE

#undef MOTION_ENTRY

static_assert(sizeof kApiSlots / sizeof kApiSlots[0] == 149, "the API library has 149 entries");
static_assert(sizeof kDialogsSlots / sizeof kDialogsSlots[0] == 17,
              "the dialogs library has 17 entries");
static_assert(sizeof(ApiEntryTable) == 149 * sizeof(FARPROC), "one slot per API entry");
static_assert(sizeof(DialogsEntryTable) == 17 * sizeof(FARPROC), "one slot per dialogs entry");

}  // namespace

int bindApiLibrary() { return bindLibrary("kvapi32.dll", kApiSlots); }

int bindDialogsLibrary() { return bindLibrary("kvdlg32.dll", kDialogsSlots); }
