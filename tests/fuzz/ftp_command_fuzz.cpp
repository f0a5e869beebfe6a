// Fuzzes the FTP control-line parser: any bytes give either a refusal with
// a one-line reply, or an upper-case letter verb and an argument without
// NUL, CR or LF that is the tail of the line as sent.
#include <cstddef>
#include <cstdint>
#include <string>

#include "support/fuzz_check.h"
#include "ftp_command.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* line = reinterpret_cast<const char*>(data);
  vctl::FtpCommand c = vctl::parseFtpCommand(line, size);
  size_t length = size > 0 && line[size - 1] == '\r' ? size - 1 : size;
  if (c.status != vctl::FtpLineStatus::Ok) {
    FUZZ_EXPECT(c.verb.empty() && c.argument.empty());
    std::string reply = vctl::ftpRefusalReply(c.status);
    FUZZ_EXPECT(reply.size() > 4 &&
                (reply.compare(0, 4, "500 ") == 0 || reply.compare(0, 4, "501 ") == 0));
    FUZZ_EXPECT(reply.find_first_of(std::string("\r\n\0", 3)) == std::string::npos);
    FUZZ_EXPECT(vctl::ftpRefusalEndsSession(c.status) ==
                (c.status == vctl::FtpLineStatus::TooLong));
    FUZZ_EXPECT((c.status == vctl::FtpLineStatus::TooLong) == (length > vctl::kFtpMaxCommandLine));
    return 0;
  }
  FUZZ_EXPECT(length <= vctl::kFtpMaxCommandLine);
  FUZZ_EXPECT(!c.verb.empty() && c.verb.size() <= vctl::kFtpMaxVerb);
  for (char ch : c.verb) FUZZ_EXPECT(ch >= 'A' && ch <= 'Z');
  FUZZ_EXPECT(c.argument.find_first_of(std::string("\r\n\0", 3)) == std::string::npos);
  // The line is the verb as sent, then (if anything follows) one blank and the argument.
  FUZZ_EXPECT(c.verb.size() + (c.verb.size() < length ? 1 + c.argument.size() : 0) == length);
  for (size_t i = 0; i < c.verb.size(); ++i) FUZZ_EXPECT((line[i] & ~0x20) == c.verb[i]);
  if (c.verb.size() < length) {
    FUZZ_EXPECT(line[c.verb.size()] == ' ');
    FUZZ_EXPECT(
        c.argument.compare(0, std::string::npos, line + c.verb.size() + 1, c.argument.size()) == 0);
  }
  vctl::FtpCommand again =
      vctl::parseFtpCommand(c.verb + (c.verb.size() < length ? " " + c.argument : ""));
  FUZZ_EXPECT(again.status == vctl::FtpLineStatus::Ok && again.verb == c.verb &&
              again.argument == c.argument);
  return 0;
}
