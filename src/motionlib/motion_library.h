// The entry tables of the controller maker's two motion-control libraries,
// kvapi32.dll (149 entries) and kvdlg32.dll (17 entries), filled once at
// start-up by name. Entries the station calls are typed; the others only
// need to exist for the library to count as recent enough. The names and
// their order come from the entry lists beside this file.
#pragma once

#include <windows.h>

#include <cstdint>

#include "motionlib/motion_codes.h"

// Signatures of the entries the station calls (Windows API calling
// convention; an axis is widened to 32 bits, positions are doubles).

typedef int32_t(WINAPI* KVOpenEntry)(int32_t controllerId, int32_t openMode, const char* name);
typedef int32_t(WINAPI* KVCloseEntry)(int32_t handle);
typedef int32_t(WINAPI* KVGetAxisConfigurationEntry)(int32_t handle, uint32_t axis,
                                                     void* configuration);
typedef int32_t(WINAPI* KVEnableAxisEntry)(int32_t handle, uint32_t axis, int32_t enable);
typedef int32_t(WINAPI* KVSetPositionEntry)(int32_t handle, uint32_t axis, double position);
typedef int32_t(WINAPI* KVSetAuxEncPosEntry)(int32_t handle, uint32_t axis, double position);
typedef int32_t(WINAPI* KVMoveRelativeEntry)(int32_t handle, uint32_t axis, double distance);
typedef int32_t(WINAPI* KVIsAtTargetEntry)(int32_t handle, uint32_t axis, double timeoutSeconds);
typedef int32_t(WINAPI* KVGetPositionExEntry)(int32_t handle, uint32_t axis, double* position);
typedef int32_t(WINAPI* KVGetAuxEncPosExEntry)(int32_t handle, uint32_t axis, double* position);
typedef int32_t(WINAPI* KVWaitEntry)(int32_t handle, double seconds);
typedef uint32_t(WINAPI* KVGetStatusEntry)(int32_t handle, uint32_t axis);
typedef int32_t(WINAPI* KVDecodeStatusEntry)(int32_t handle, uint32_t status, int32_t flag);
typedef int32_t(WINAPI* zelcmdexEntry)(int32_t handle, int32_t reserved, int32_t command,
                                       void* argument, int32_t argumentType);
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
