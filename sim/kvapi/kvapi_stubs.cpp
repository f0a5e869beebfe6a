// The entries of kvapi32.dll that the station binds but never calls: they
// exist so that the binding finds every name, and do nothing (result -9).
// The list and the argument sizes come from api_entries.txt.
#include "stub_entry.h"

#include "kvapi_stubs.inc"
