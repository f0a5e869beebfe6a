// Address and port checks shared by the simulation libraries and the
// stand-in tools: they talk only to dotted IPv4 addresses in 127.0.0.0/8.
// Platform-free.
#pragma once

#include <cstdint>
#include <string>

namespace kvsim {

// True for exactly four dotted decimal parts 0..255 whose first is 127;
// *address (may be null) gets the address in host byte order.
bool parseLoopbackIpv4(const std::string& text, uint32_t* address);

// True for a decimal port number 1..65535 (no sign, no blanks).
bool parsePortNumber(const std::string& text, uint16_t* port);

}  // namespace kvsim
