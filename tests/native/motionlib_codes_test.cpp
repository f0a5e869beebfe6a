// The controller handle in a KVOpen result: its low 16 bits taken as signed,
// whatever the high bits hold.
#include <gtest/gtest.h>

#include <cstdint>

#include "motionlib/motion_codes.h"

namespace {

TEST(MotionCodes, HandleIsTheLowSixteenBitsSigned) {
  const struct {
    const char* name;
    uint32_t openResult;
    int32_t handle;
  } rows[] = {
      {"zero", 0x00000000u, 0},
      {"first handle", 0x00000001u, 1},
      {"largest handle", 0x00007FFFu, 32767},
      {"high bits ignored", 0x12340005u, 5},
      {"minus one", 0xFFFFFFFFu, -1},
      {"minus one in the low half only", 0x0000FFFFu, -1},
      {"most negative", 0x00008000u, -32768},
      {"error code above set high bits", 0xABCDFFFDu, -3},
  };
  for (const auto& row : rows)
    EXPECT_EQ(controllerHandleOf(static_cast<int32_t>(row.openResult)), row.handle) << row.name;
}

}  // namespace
