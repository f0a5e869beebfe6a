// The options dialog's fields without the platform (see the header).
#include "app/options_fields.h"

#include <cstdlib>
#include <limits>

int32_t controllerIdFromText(const char* text) {
  // long is 32 bits on Windows (strtol clamps by itself) and 64 bits on
  // Linux, where the clamp to 32 bits is done here.
  const long value = std::strtol(text, nullptr, 10);
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}
