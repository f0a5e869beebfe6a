// The loopback check of the simulation library and the stand-in tools, fed
// whatever the settings file or the environment holds. Input: an address
// text, or a port text. Checks, against a reading of its own: an address
// passes only as four dotted decimal parts of 1 to 3 digits, each at most
// 255, the first 127, and gives that address; a port passes only as 1 to 5
// digits worth 1 to 65535, and gives that port.
#include <cstdint>
#include <string>
#include <vector>

#include "support/fuzz_check.h"
#include "loopback_address.h"

namespace {

// Decimal of 1..maxDigits digits, nothing else; false otherwise.
bool digitsOnly(const std::string& text, size_t maxDigits, uint32_t* value) {
  if (text.empty() || text.size() > maxDigits) return false;
  uint32_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint32_t>(c - '0');
  }
  *value = v;
  return true;
}

bool expectedAddress(const std::string& text, uint32_t* address) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == '.')
      parts.emplace_back();
    else
      parts.back() += c;
  }
  if (parts.size() != 4) return false;
  uint32_t result = 0;
  for (const std::string& part : parts) {
    uint32_t value = 0;
    if (!digitsOnly(part, 3, &value) || value > 255) return false;
    result = (result << 8) | value;
  }
  if ((result >> 24) != 127) return false;
  *address = result;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  uint32_t expected = 0;
  const bool loopback = expectedAddress(text, &expected);
  uint32_t address = 0xdeadbeef;
  FUZZ_CHECK(kvsim::parseLoopbackIpv4(text, &address) == loopback,
             "an address passes exactly when it is a dotted loopback address");
  if (loopback) FUZZ_CHECK(address == expected, "the address read is the one written");
  FUZZ_CHECK(kvsim::parseLoopbackIpv4(text, nullptr) == loopback,
             "the check does not depend on the address being asked for");

  uint32_t port = 0;
  const bool goodPort = digitsOnly(text, 5, &port) && port >= 1 && port <= 65535;
  uint16_t read = 0;
  FUZZ_CHECK(kvsim::parsePortNumber(text, &read) == goodPort,
             "a port passes exactly when it is 1 to 5 digits worth 1 to 65535");
  if (goodPort) FUZZ_CHECK(read == port, "the port read is the one written");
  return 0;
}
