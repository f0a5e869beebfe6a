// The entries of kvapi32.dll that the station binds but never calls: they
// exist so that the binding finds every name, and do nothing (result -9).
// One stub for each entry the station's list marks as bound, with its
// argument size from there.
#include "stub_entry.h"

#define MOTION_ENTRY(name, bytes, use) KV_STUB_##use(name, bytes)
#include "motionlib/api_entries.inc"
#undef MOTION_ENTRY
