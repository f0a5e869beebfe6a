// The numbers of the motion API library that the station's callers share,
// free of the platform: the controller open mode and the handle in its
// result, the axis configuration record, the zelcmdex argument types and the
// KVDecodeStatus flag codes of the opto inputs.
#pragma once

#include <cstdint>

// KVOpen: the mode the station opens the controller in, and the handle in
// its result: the low 16 bits taken as signed (0 or negative: an error).
constexpr int32_t kOpenMode = 2;
constexpr int32_t controllerHandleOf(int32_t openResult) {
  const int32_t low = static_cast<int32_t>(static_cast<uint32_t>(openResult) & 0xFFFFu);
  return low >= 0x8000 ? low - 0x10000 : low;
}

// Axis configuration record filled by KVGetAxisConfiguration: 104 bytes, the
// first 32-bit field is its size. Bit 1 of the fourth field marks an axis of
// the type the BRK-320 board test drives.
constexpr uint32_t kAxisConfigurationSize = 104;
constexpr uint32_t kAxisConfigurationWords = kAxisConfigurationSize / 4;
constexpr uint32_t kAxisTestableTypeBit = 0x2;

// zelcmdex argument types.
constexpr int32_t kArgumentNone = 0;
constexpr int32_t kArgumentInteger = 2;
constexpr int32_t kArgumentText = 5;

// KVDecodeStatus flag codes of the opto inputs.
constexpr int32_t kStatusLimitPlus = 26;
constexpr int32_t kStatusLimitMinus = 27;
constexpr int32_t kStatusDriveFault = 24;
constexpr int32_t kStatusCoarseHome = 23;
