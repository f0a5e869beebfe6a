// KV_STUB(name, bytes): an exported __stdcall entry that takes `bytes` of
// arguments (removing exactly those from the stack on return), does
// nothing, and returns kNotSimulated. KV_STUB_bound and KV_STUB_called
// turn the station's entry lists into stubs: one for each bound entry,
// none for the called ones (simulated by hand).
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

#define KV_STUB_bound(name, bytes) KV_STUB(name, bytes)
#define KV_STUB_called(name, bytes)
