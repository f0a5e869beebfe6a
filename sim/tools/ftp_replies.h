// FTP control-connection replies as ncftpput.exe reads them: single and
// multi-line replies ("123-..." up to "123 ..."), and the port of a PASV
// reply. Platform-free.
#pragma once

#include <cstdint>
#include <string>

namespace tools {

struct Reply {
  int code = 0;      // 100..599
  std::string text;  // the last line
};

// Collects reply lines (without CR LF). Returns true once a complete reply
// is in *reply; false while more lines are needed. A line that cannot start
// or end a reply gives code 0 (the server is not speaking FTP).
struct ReplyReader {
  int multiLineCode = 0;
};
bool addReplyLine(ReplyReader& reader, const std::string& line, Reply* reply);

// "227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)": the address (host byte
// order) and port; false when the text has no such group.
bool parsePassiveReply(const std::string& text, uint32_t* address, uint16_t* port);

}  // namespace tools
