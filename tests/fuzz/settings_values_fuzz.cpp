// The value forms of the settings file fed whatever a hand edit leaves
// there: flags, "r,g,b" colours and the controller id. Input: the value's
// text (up to the first NUL). Checks: a flag follows its first character
// only and an empty text gives the default; a colour stays within 24 bits,
// an empty text gives the fallback, and what is written reads back the
// same; the controller id is the decimal number read as the header says
// (white space, sign, digits), held at the 32-bit limits.
#include <cctype>
#include <cstdint>
#include <limits>
#include <string>

#include "app/options_fields.h"
#include "app/settings_values.h"
#include "support/fuzz_check.h"

namespace {

constexpr uint32_t kNotAColour = 0xFF000000;  // a fallback no text can give

// The controller id read independently of the product: digits after white
// space and a sign, saturated at the 32-bit limits.
int32_t expectedControllerId(const char* p) {
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t value = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) {
    value = value * 10 + (*p++ - '0');
    if (value > (int64_t{1} << 40)) value = int64_t{1} << 40;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const char* value = text.c_str();  // ends at the first NUL, as the file reader gives it

  // Flags.
  const bool onTrue = truthFromText(value, true);
  const bool onFalse = truthFromText(value, false);
  if (value[0] == '\0') {
    FUZZ_CHECK(onTrue && !onFalse, "an empty flag gives the default");
  } else {
    FUZZ_CHECK(onTrue == onFalse, "a flag with text ignores the default");
    const char first[2] = {value[0], '\0'};
    FUZZ_CHECK(onTrue == truthFromText(first, false), "a flag follows its first character");
    FUZZ_CHECK(truthFromText(truthText(onTrue), !onTrue) == onTrue, "a written flag reads back");
  }

  // Colours.
  const uint32_t colour = colourFromText(value, kNotAColour);
  if (value[0] == '\0') {
    FUZZ_CHECK(colour == kNotAColour, "an empty colour gives the fallback");
  } else {
    FUZZ_CHECK(colour <= 0xFFFFFF, "a colour stays within 24 bits");
    FUZZ_CHECK(colourFromText(colourText(colour).c_str(), kNotAColour) == colour,
               "a colour read, written and read again is the same");
  }
  if (size >= 3) {
    const uint32_t raw = data[0] | (data[1] << 8) | (data[2] << 16);
    FUZZ_CHECK(colourFromText(colourText(raw).c_str(), kNotAColour) == raw,
               "a written colour reads back");
  }

  // The controller id.
  FUZZ_CHECK(controllerIdFromText(value) == expectedControllerId(value),
             "the controller id is the decimal number of the text, held at the 32-bit limits");
  return 0;
}
