// The transfer tools' command lines built from settings and file names as
// they come. Input: one byte choosing the remote folder, then the tool path,
// the controller address and the local file, separated by NUL bytes. Checks:
// a line that passes the buffer check fits the runner's buffer with its
// terminator (copied there as the runner does, so that AddressSanitizer
// sees any overrun) and a refused one does not; an accepted address holds
// no white space or double quote, and a non-empty one stays one argument of
// the tool.
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/fuzz_check.h"
#include "maintenance/tool_command_line.h"

namespace {

// The line's arguments as the tools' C runtime splits them, for lines whose
// quoted parts hold no double quote and do not end in a backslash: blanks
// and tabs separate, double quotes group.
std::vector<std::string> arguments(const std::string& line) {
  std::vector<std::string> out;
  std::string current;
  bool quoted = false, inArgument = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      inArgument = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inArgument) out.push_back(current);
      current.clear();
      inArgument = false;
    } else {
      current += c;
      inArgument = true;
    }
  }
  if (inArgument) out.push_back(current);
  return out;
}

bool plainPath(const std::string& path) {
  return path.find('"') == std::string::npos && (path.empty() || path.back() != '\\');
}

void checkLine(const std::string& line) {
  if (fitsCommandLineBuffer(line)) {
    FUZZ_CHECK(line.size() < kCommandLineBufferSize, "an accepted line fits its buffer");
    char buffer[kCommandLineBufferSize];
    std::memcpy(buffer, line.c_str(), line.size() + 1);
    FUZZ_CHECK(std::strlen(buffer) <= line.size(), "the copied line ends in its terminator");
  } else {
    FUZZ_CHECK(line.size() >= kCommandLineBufferSize, "only a line too long is refused");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const char* const folders[] = {"/update", "/home/user"};
  const std::string remoteFolder = folders[data[0] & 1];
  std::vector<std::string> fields(1);
  for (size_t i = 1; i < size; ++i) {
    if (data[i] == '\0' && fields.size() < 3) {
      fields.emplace_back();
    } else {
      fields.back() += static_cast<char>(data[i]);
    }
  }
  fields.resize(3);
  const std::string& toolPath = fields[0];
  const std::string& address = fields[1];
  const std::string& localPath = fields[2];

  const std::string ftpLine = ftpCommandLine(toolPath, address, remoteFolder, localPath);
  const std::string tftpLine = tftpCommandLine(toolPath, address, localPath);
  checkLine(ftpLine);
  checkLine(tftpLine);

  if (!isUsableControllerAddress(address)) return 0;
  for (char c : address)
    FUZZ_CHECK(!std::isspace(static_cast<unsigned char>(c)) && c != '"',
               "an accepted address holds no white space or double quote");
  if (address.empty() || !plainPath(toolPath) || !plainPath(localPath)) return 0;
  const std::vector<std::string> ftp = arguments(ftpLine);
  FUZZ_CHECK(ftp.size() == 4 && ftp[0] == toolPath && ftp[1] == address && ftp[2] == remoteFolder &&
                 ftp[3] == localPath,
             "the FTP line is tool, address, folder, file");
  const std::vector<std::string> tftp = arguments(tftpLine);
  FUZZ_CHECK(tftp.size() == 4 && tftp[0] == toolPath && tftp[1] == address && tftp[2] == "put" &&
                 tftp[3] == localPath,
             "the TFTP line is tool, address, put, file");
  return 0;
}
