// One FTP control line taken apart: the verb (upper-case letters) and its
// argument, or why the line is refused (too long, a NUL byte, a line break
// inside it, no verb). No sockets, no threads: the FTP session calls it on
// every line it reads.
#pragma once

#include <cstddef>
#include <string>

namespace vctl {

// Longest control line taken, in bytes, without its CR LF.
constexpr size_t kFtpMaxCommandLine = 4096;
// Longest verb: RFC 959 verbs have 3 or 4 letters; a little room for others.
constexpr size_t kFtpMaxVerb = 16;

enum class FtpLineStatus {
  Ok,            // verb and argument filled
  TooLong,       // over kFtpMaxCommandLine bytes: 500, then the session ends
  HasNul,        // a NUL byte anywhere in the line: 501
  HasLineBreak,  // a CR or LF inside the line: 501
  NoVerb,        // empty, or not 1..kFtpMaxVerb ASCII letters before the first blank: 500
};

struct FtpCommand {
  FtpLineStatus status = FtpLineStatus::NoVerb;
  std::string verb;      // upper-case ASCII letters; empty unless Ok
  std::string argument;  // everything after the first blank, as sent; empty unless Ok
};

// Takes apart one received line: `size` bytes at `line`, without the LF that
// ended it (one CR just before the LF is dropped here, if the reader kept it).
FtpCommand parseFtpCommand(const char* line, size_t size);
inline FtpCommand parseFtpCommand(const std::string& line) {
  return parseFtpCommand(line.data(), line.size());
}

// The reply to a refused line ("500 ..." or "501 ..."); empty for Ok.
std::string ftpRefusalReply(FtpLineStatus status);

// True when the session ends after the refusal (an overlong line).
bool ftpRefusalEndsSession(FtpLineStatus status);

}  // namespace vctl
