// Dotted IPv4 loopback addresses and port numbers, parsed strictly.
#include "loopback_address.h"

namespace kvsim {

namespace {

// Reads a decimal number of 1..digits digits at text[at]; advances at.
bool readDecimal(const std::string& text, size_t& at, size_t maxDigits, uint32_t* value) {
  // The loop stops after maxDigits digits; a digit still following refuses the number, so "1234"
  // with maxDigits 3 fails instead of splitting into 123 and 4. Leading zeros count as digits, so
  // "007" reads as 7.
  size_t start = at;
  uint32_t v = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < maxDigits) {
    v = v * 10 + static_cast<uint32_t>(text[at] - '0');
    ++at;
  }
  if (at == start) return false;
  if (at < text.size() && text[at] >= '0' && text[at] <= '9') return false;  // too many digits
  *value = v;
  return true;
}

}  // namespace

bool parseLoopbackIpv4(const std::string& text, uint32_t* address) {
  size_t at = 0;
  uint32_t result = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (at >= text.size() || text[at] != '.') return false;
      ++at;
    }
    uint32_t value = 0;
    if (!readDecimal(text, at, 3, &value) || value > 255) return false;
    result = (result << 8) | value;
  }
  if (at != text.size() || (result >> 24) != 127) return false;
  if (address != nullptr) *address = result;
  return true;
}

bool parsePortNumber(const std::string& text, uint16_t* port) {
  size_t at = 0;
  uint32_t value = 0;
  // Five digits allow up to 99999, so the range check refuses 65536..99999 as well as 0.
  if (!readDecimal(text, at, 5, &value) || at != text.size() || value < 1 || value > 65535)
    return false;
  if (port != nullptr) *port = static_cast<uint16_t>(value);
  return true;
}

}  // namespace kvsim
