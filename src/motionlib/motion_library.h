// The entry tables of the controller maker's two motion-control libraries,
// kvapi32.dll (149 entries) and kvdlg32.dll (17 entries), filled once at
// start-up by name. Entries the station calls are typed; the others only
// need to exist for the library to count as recent enough. The names and
// their order come from the entry lists beside this file.
#pragma once

#include <windows.h>

#include <cstdint>

#include "motionlib/motion_codes.h"
#include "motionlib/motion_entries.h"

// The dialogs library's entry the station calls; the API library's are in
// motion_entries.h.
typedef int32_t(WINAPI* KVDLG_AboutBoxEntry)(HWND owner, const char* title, int32_t reserved);

// The slots in the order of the entry lists (api_entries.inc,
// dialogs_entries.inc): an entry the station calls has its typedef above,
// named after it, so that its signature stays checked at every call; the
// others are only bound.
#define MOTION_SLOT_called(name) name##Entry name;
#define MOTION_SLOT_bound(name) FARPROC name;
#define MOTION_ENTRY(name, bytes, use) MOTION_SLOT_##use(name)

struct ApiEntryTable {
#include "motionlib/api_entries.inc"
};

struct DialogsEntryTable {
#include "motionlib/dialogs_entries.inc"
};

#undef MOTION_ENTRY
#undef MOTION_SLOT_bound
#undef MOTION_SLOT_called

extern ApiEntryTable apiEntries;
extern DialogsEntryTable dialogsEntries;

// Results of binding one library.
constexpr int kBindOk = 0;
constexpr int kBindEntryMissing = 7;
constexpr int kBindLibraryNotLoaded = 29;

// Load kvapi32.dll / kvdlg32.dll by file name and resolve every entry in
// order; all or nothing: the first missing name gives kBindEntryMissing.
int bindApiLibrary();
int bindDialogsLibrary();
