// Passive replies of an FTP server and what the stand-in ncftpput.exe must
// read from each: the address and port of the data connection, or nothing.
// The group is six plain decimal numbers up to 255, in parentheses; a number
// that a 32-bit conversion would wrap, a sign, a blank or a seventh number
// make it unreadable, and so does a port of 0. Written once for the native
// tests (under sanitizers) and the Windows tests (the tool's own build).
#pragma once

#include <cstdint>
#include <string>

namespace ftp_passive_replies {

struct Reply {
  const char* text;
  bool readable;
  uint32_t address;  // when readable
  uint16_t port;
};

inline constexpr Reply kReplies[] = {
    {"227 Entering Passive Mode (127,0,0,1,200,10)", true, 0x7f000001, 51210},
    {"227 Entering Passive Mode (127,000,000,001,004,001).", true, 0x7f000001, 1025},
    {"227 =127,0,0,1,0,21 (127,0,0,2,4,1).", true, 0x7f000002, 1025},
    {"227 Entering Passive Mode (127,0,0,1,256,1)", false, 0, 0},
    {"227 Entering Passive Mode (127,0,0,1,0,0)", false, 0, 0},
    {"227 Entering Passive Mode 127,0,0,1,4,1", false, 0, 0},
    {"227 Entering Passive Mode (127,0,0,1,4)", false, 0, 0},
    {"227 Entering Passive Mode (127,0,0,1,4294967297,1)", false, 0, 0},
    {"227 Entering Passive Mode (127,0,0,1,4294967552,1)", false, 0, 0},
    {"227 Entering Passive Mode (127,0,0,1,-4294967295,1)", false, 0, 0},
    {"227 Entering Passive Mode (127,0,0,1,-0,1)", false, 0, 0},
    {"227 Entering Passive Mode (127,+0,0,1,4,1)", false, 0, 0},
    {"227 Entering Passive Mode (127, 0,0,1,4,1)", false, 0, 0},
    {"227 Entering Passive Mode (127,0,0,1,4,1 )", false, 0, 0},
    {"227 Entering Passive Mode (127,0,0,1,4,1", false, 0, 0},
    {"227 Entering Passive Mode (127,0,0,1,4,1,9)", false, 0, 0},
    {"227 Entering Passive Mode (1270,0,0,1,4,1)", false, 0, 0},
};

// Every reply through a reader with the tool's signature, bool(const char*,
// uint32_t*, uint16_t*); the replies it reads otherwise than it must, one
// line each ("" when it reads them all as it must).
template <typename Reader>
std::string misread(Reader read) {
  std::string wrong;
  for (const Reply& reply : kReplies) {
    uint32_t address = 0;
    uint16_t port = 0;
    const bool readable = read(reply.text, &address, &port);
    if (readable != reply.readable ||
        (readable && (address != reply.address || port != reply.port)))
      wrong += std::string(reply.text) +
               (readable ? ": read as " + std::to_string(address) + " port " + std::to_string(port)
                         : ": unreadable") +
               "\n";
  }
  return wrong;
}

}  // namespace ftp_passive_replies
