// FTP control-line parsing: length limit, forbidden bytes, verb and argument.
#include "ftp_command.h"

namespace vctl {

namespace {

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

// Checks run in a fixed order: a line that is too long and holds a NUL reports TooLong, and one
// with a NUL and a CR reports HasNul. The early returns leave the default status NoVerb.
FtpCommand parseFtpCommand(const char* line, size_t size) {
  FtpCommand cmd;
  // Only one trailing CR is dropped, and before the length check, so kFtpMaxCommandLine bytes
  // followed by a CR still pass.
  if (size > 0 && line[size - 1] == '\r') --size;
  if (size > kFtpMaxCommandLine) {
    cmd.status = FtpLineStatus::TooLong;
    return cmd;
  }
  for (size_t i = 0; i < size; ++i) {
    if (line[i] == '\0') {
      cmd.status = FtpLineStatus::HasNul;
      return cmd;
    }
  }
  for (size_t i = 0; i < size; ++i) {
    if (line[i] == '\r' || line[i] == '\n') {
      cmd.status = FtpLineStatus::HasLineBreak;
      return cmd;
    }
  }
  // The verb runs up to the first space, and only that one space is skipped: "STOR  a b" gives
  // verb STOR and argument " a b".
  size_t verbEnd = 0;
  while (verbEnd < size && line[verbEnd] != ' ') ++verbEnd;
  if (verbEnd == 0 || verbEnd > kFtpMaxVerb) return cmd;
  for (size_t i = 0; i < verbEnd; ++i) {
    if (!isAsciiLetter(line[i])) return cmd;
  }
  cmd.status = FtpLineStatus::Ok;
  for (size_t i = 0; i < verbEnd; ++i) cmd.verb += asciiUpper(line[i]);
  if (verbEnd < size) cmd.argument.assign(line + verbEnd + 1, size - verbEnd - 1);
  return cmd;
}

// NoVerb falls through to the shared 500 syntax reply.
std::string ftpRefusalReply(FtpLineStatus status) {
  switch (status) {
    case FtpLineStatus::Ok:
      return "";
    case FtpLineStatus::TooLong:
      return "500 Command line longer than " + std::to_string(kFtpMaxCommandLine) +
             " bytes; closing the connection";
    case FtpLineStatus::HasNul:
      return "501 A NUL byte is not allowed in a command or a file name";
    case FtpLineStatus::HasLineBreak:
      return "501 A CR or LF is not allowed inside a command or a file name";
    case FtpLineStatus::NoVerb:
      break;
  }
  return "500 Syntax error: a command starts with its name in letters, e.g. STOR name";
}

bool ftpRefusalEndsSession(FtpLineStatus status) { return status == FtpLineStatus::TooLong; }

}  // namespace vctl
