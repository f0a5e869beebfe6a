// Value forms of the settings file (see settings_values.h).
#include "settings_values.h"

#include <cctype>
#include <climits>

bool truthFromText(const char* text, bool fallback) {
  if (text == nullptr || text[0] == '\0') return fallback;
  const char first = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  if (first == 't' || first == 'y' || first == '-') return true;
  return first >= '1' && first <= '9';
}

const char* truthText(bool value) { return value ? "true" : "false"; }

namespace {

// One "%d" conversion: leading white space, an optional sign, digits. Values
// beyond the 32-bit range are held at its limits instead of overflowing.
bool scanInt(const char*& p, long& value) {
  const char* s = p;
  while (std::isspace(static_cast<unsigned char>(*s))) ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = (*s++ == '-');
  if (!std::isdigit(static_cast<unsigned char>(*s))) return false;
  long long v = 0;
  while (std::isdigit(static_cast<unsigned char>(*s))) {
    if (v <= INT_MAX) v = v * 10 + (*s - '0');
    ++s;
  }
  if (negative) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  value = static_cast<long>(v);
  p = s;
  return true;
}

}  // namespace

uint32_t colourFromText(const char* text, uint32_t fallback) {
  if (text == nullptr || text[0] == '\0') return fallback;
  // The scan "%d, %d, %d": a comma must follow a number directly; white
  // space may follow the comma. Scanning stops at the first mismatch.
  long component[3] = {0, 0, 0};
  const char* p = text;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (*p != ',') break;
      ++p;
    }
    if (!scanInt(p, component[i])) break;
  }
  return (static_cast<uint32_t>(component[0]) & 0xFF) |
         ((static_cast<uint32_t>(component[1]) & 0xFF) << 8) |
         ((static_cast<uint32_t>(component[2]) & 0xFF) << 16);
}

std::string colourText(uint32_t colour) {
  return std::to_string(colour & 0xFF) + "," + std::to_string((colour >> 8) & 0xFF) + "," +
         std::to_string((colour >> 16) & 0xFF);
}
