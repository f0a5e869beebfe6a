// Reading FTP replies and the passive-mode address.
#include "ftp_replies.h"

namespace tools {

namespace {

int codeOf(const std::string& line) {
  if (line.size() < 3) return 0;
  for (int i = 0; i < 3; ++i)
    if (line[i] < '0' || line[i] > '9') return 0;
  int code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
  return code >= 100 && code <= 599 ? code : 0;
}

}  // namespace

bool addReplyLine(ReplyReader& reader, const std::string& line, Reply* reply) {
  int code = codeOf(line);
  char separator = line.size() > 3 ? line[3] : ' ';
  if (reader.multiLineCode != 0) {
    // Inside a multi-line reply only "code " ends it; other lines are text.
    if (code != reader.multiLineCode || separator != ' ') return false;
    reader.multiLineCode = 0;
  } else if (code != 0 && separator == '-') {
    reader.multiLineCode = code;
    return false;
  } else if (code == 0 || separator != ' ') {
    reply->code = 0;
    reply->text = line;
    return true;
  }
  reply->code = code;
  reply->text = line;
  return true;
}

bool parsePassiveReply(const std::string& text, uint32_t* address, uint16_t* port) {
  size_t at = text.find('(');
  if (at == std::string::npos) return false;
  ++at;
  // Six plain decimal numbers up to 255, read digit by digit: no sign, no
  // blank, no number that wraps around.
  unsigned v[6];
  for (int i = 0; i < 6; ++i) {
    const size_t start = at;
    unsigned value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      value = value * 10 + static_cast<unsigned>(text[at] - '0');
      if (value > 255) return false;
      ++at;
    }
    if (at == start || at == text.size() || text[at] != (i < 5 ? ',' : ')')) return false;
    ++at;
    v[i] = value;
  }
  *address = (v[0] << 24) | (v[1] << 16) | (v[2] << 8) | v[3];
  *port = static_cast<uint16_t>((v[4] << 8) | v[5]);
  return *port != 0;
}

}  // namespace tools
