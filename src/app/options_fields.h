// The options dialog without its window: the reading of the KVAPI ID field
// (its control ids are in res/options_ids.h).
#pragma once

#include <cstdint>

// The controller id typed into the KVAPI ID field, read as strtol reads base
// 10: leading white space and a sign are accepted, reading stops at the
// first character that is not a digit, no digits give 0, and values beyond
// the 32-bit range are clamped to its limits.
int32_t controllerIdFromText(const char* text);
