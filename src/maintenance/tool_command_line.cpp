// Command lines of the transfer tools and the checks made before a start.
#include "maintenance/tool_command_line.h"

const TransferTool kFtpTool = {"ncftpput.exe", "Ncftpput returned error "};
const TransferTool kTftpTool = {"tftp.exe", "Tftp returned error "};

namespace {

// Quotes keep a path with spaces as one argument; the text inside is passed as it is.
std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// The same six characters that isspace accepts in the C locale.
bool isWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

std::string ftpCommandLine(const std::string& toolPath, const std::string& controllerIp,
                           const std::string& remoteFolder, const std::string& localPath) {
  return quoted(toolPath) + " " + controllerIp + " " + remoteFolder + " " + quoted(localPath);
}

std::string tftpCommandLine(const std::string& toolPath, const std::string& controllerIp,
                            const std::string& localPath) {
  return quoted(toolPath) + " " + controllerIp + " put " + quoted(localPath);
}

bool fitsCommandLineBuffer(const std::string& commandLine) {
  // Strictly less: 1039 characters plus the terminator fill the 1040-byte buffer, while 1040
  // characters are refused.
  return commandLine.size() < kCommandLineBufferSize;
}

AddressFault controllerAddressFault(const std::string& controllerIp) {
  // Empty is checked first, so the [0] read below always has a character; white space is checked
  // before the dash, so "- x" reports BlankOrQuote.
  if (controllerIp.empty()) return AddressFault::Empty;
  for (char c : controllerIp)
    if (isWhiteSpace(c) || c == '"') return AddressFault::BlankOrQuote;
  if (controllerIp[0] == '-') return AddressFault::LeadingDash;
  return AddressFault::None;
}

bool isUsableControllerAddress(const std::string& controllerIp) {
  return controllerAddressFault(controllerIp) == AddressFault::None;
}
