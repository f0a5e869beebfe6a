// The two transfer tools and their command lines: the FTP upload tool
// (host, remote folder, local file) and the TFTP client (host, put, local
// file), with the checks a line must pass before a tool is started.
#pragma once

#include <cstddef>
#include <string>

struct TransferTool {
  const char* fileName;     // in the production folder
  const char* errorPrefix;  // followed by the tool's non-zero exit code
};

extern const TransferTool kFtpTool;   // ncftpput.exe
extern const TransferTool kTftpTool;  // tftp.exe

// The runner formats its command line into a buffer of this size, so a line
// may hold at most kCommandLineBufferSize - 1 characters.
constexpr size_t kCommandLineBufferSize = 1040;

// "tool" host remoteFolder "local"
std::string ftpCommandLine(const std::string& toolPath, const std::string& controllerIp,
                           const std::string& remoteFolder, const std::string& localPath);

// "tool" host put "local"
std::string tftpCommandLine(const std::string& toolPath, const std::string& controllerIp,
                            const std::string& localPath);

// Whether the line and its terminator fit the runner's buffer.
bool fitsCommandLineBuffer(const std::string& commandLine);

// The address goes onto the command line unquoted, where it is the tool's
// first argument: an empty one, one starting with "-" (an option), or one
// holding white space or a double quote would change the tool's arguments.
enum class AddressFault {
  None,
  Empty,
  LeadingDash,
  BlankOrQuote,
};

AddressFault controllerAddressFault(const std::string& controllerIp);

// No fault at all.
bool isUsableControllerAddress(const std::string& controllerIp);
