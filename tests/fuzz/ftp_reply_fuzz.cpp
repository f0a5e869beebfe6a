// The stand-in ncftpput.exe's reading of an FTP server's control connection,
// fed whatever a server sends. Input: reply lines (split at LF, one CR
// before it dropped). Checks, against a reading of its own: a reply ends on
// a line "ddd " (or a bare "ddd") with a code of 100 to 599, a multi-line
// reply only on its own code; a line that cannot start a reply gives code 0;
// the text is the last line. Each line is also read as a passive reply: an
// address and port come only from a group "(h1,h2,h3,h4,p1,p2)" at the first
// "(", six plain decimal numbers up to 255 (no sign, blank or wrap-around),
// and the port is not 0.
#include <cstdint>
#include <string>
#include <vector>

#include "support/fuzz_check.h"
#include "support/fuzz_controller.h"
#include "ftp_replies.h"

namespace {

int codeOf(const std::string& line) {
  if (line.size() < 3) return 0;
  int code = 0;
  for (int i = 0; i < 3; ++i) {
    if (line[i] < '0' || line[i] > '9') return 0;
    code = code * 10 + (line[i] - '0');
  }
  return code >= 100 && code <= 599 ? code : 0;
}

// The six numbers of the group at the first "(", or false, read another
// way than the tool reads them: the text up to the first ")" split at its
// commas, each field digits only and at most 255.
bool passiveGroup(const std::string& text, uint32_t* address, uint16_t* port) {
  const size_t open = text.find('(');
  if (open == std::string::npos) return false;
  const size_t close = text.find(')', open);
  if (close == std::string::npos) return false;
  const std::string inside = text.substr(open + 1, close - open - 1);
  std::vector<std::string> fields(1);
  for (char c : inside) {
    if (c == ',')
      fields.emplace_back();
    else
      fields.back() += c;
  }
  if (fields.size() != 6) return false;
  unsigned v[6];
  for (int i = 0; i < 6; ++i) {
    const std::string& field = fields[i];
    if (field.empty() || field.find_first_not_of("0123456789") != std::string::npos) return false;
    const size_t significant = field.find_first_not_of('0');
    const std::string digits = significant == std::string::npos ? "0" : field.substr(significant);
    if (digits.size() > 3 || std::stoul(digits) > 255) return false;
    v[i] = static_cast<unsigned>(std::stoul(digits));
  }
  *address = (v[0] << 24) | (v[1] << 16) | (v[2] << 8) | v[3];
  *port = static_cast<uint16_t>((v[4] << 8) | v[5]);
  return *port != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tools::ReplyReader reader;
  int openCode = 0;  // the multi-line reply under way, by this reading
  for (const std::string& line : fuzz_controller::requestLines(data, size, 64)) {
    const int code = codeOf(line);
    const char separator = line.size() > 3 ? line[3] : ' ';
    tools::Reply reply;
    reply.code = -1;
    const bool complete = tools::addReplyLine(reader, line, &reply);
    if (openCode != 0) {
      FUZZ_CHECK(complete == (code == openCode && separator == ' '),
                 "a multi-line reply ends only on its own code followed by a blank");
      if (complete) openCode = 0;
    } else if (code != 0 && separator == '-') {
      FUZZ_CHECK(!complete, "ddd- starts a multi-line reply");
      openCode = code;
    } else {
      FUZZ_CHECK(complete, "any other line outside a reply is a whole reply");
      FUZZ_CHECK(reply.code == (separator == ' ' ? code : 0),
                 "a line that cannot be a reply gives code 0");
    }
    if (complete) FUZZ_CHECK(reply.text == line, "the reply's text is its last line");
    FUZZ_CHECK(reader.multiLineCode == openCode, "the reader waits for the same code");

    uint32_t expectedAddress = 0, address = 0;
    uint16_t expectedPort = 0, port = 0;
    const bool expected = passiveGroup(line, &expectedAddress, &expectedPort);
    FUZZ_CHECK(tools::parsePassiveReply(line, &address, &port) == expected,
               "a passive reply is read exactly when its group is six plain numbers up to 255");
    if (expected)
      FUZZ_CHECK(address == expectedAddress && port == expectedPort,
                 "the passive address and port are the group's");
  }
  return 0;
}
