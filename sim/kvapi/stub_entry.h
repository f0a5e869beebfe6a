// KV_STUB(name, bytes): an exported __stdcall entry that takes `bytes` of
// arguments (removing exactly those from the stack on return), does
// nothing, and returns kNotSimulated. Used for the generated stub lists.
#pragma once

#include <windows.h>

#include <cstdint>

#include "kvsim_codes.h"

#define KV_PARAMS_4 int32_t
#define KV_PARAMS_8 int32_t, int32_t
#define KV_PARAMS_12 int32_t, int32_t, int32_t
#define KV_PARAMS_16 int32_t, int32_t, int32_t, int32_t
#define KV_PARAMS_20 int32_t, int32_t, int32_t, int32_t, int32_t
#define KV_PARAMS_24 int32_t, int32_t, int32_t, int32_t, int32_t, int32_t
#define KV_PARAMS_28 int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t
#define KV_PARAMS_32 int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t

#define KV_STUB(name, bytes) \
  extern "C" int32_t WINAPI name(KV_PARAMS_##bytes) { return kvsim::kNotSimulated; }
