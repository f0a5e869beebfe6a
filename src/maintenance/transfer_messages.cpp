// Message texts of the transfer runner.
#include "maintenance/transfer_messages.h"

namespace {

const char kCheckPaths[] = ". Check the application paths in \"Tools | Options\".";

}  // namespace

std::string toolMissingMessage(const std::string& toolPath) {
  return "File not found " + toolPath + kCheckPaths;
}

std::string localFileMissingMessage(const std::string& localPath) {
  return "Test macro " + localPath + " not found" + kCheckPaths;
}

std::string unusableAddressMessage() {
  return "Invalid controller address: it must not contain white space or double quotes. "
         "Check the IP address in \"Tools | Options\".";
}

std::string commandLineTooLongMessage(const std::string& toolPath, size_t length) {
  return "Command line for " + toolPath + " is too long: " + std::to_string(length) +
         " characters, at most " + std::to_string(kCommandLineBufferSize - 1);
}

std::string createProcessFailedMessage(uint32_t systemError) {
  return "CreateProcess() failed with error " + std::to_string(systemError);
}

std::string toolTimedOutMessage() {
  return "CreateProcess() took longer than 60 seconds to complete";
}

std::string exitCodeUnreadableMessage(const std::string& toolPath, uint32_t systemError) {
  return "Unable to read the exit code of " + toolPath + ", error: " +
         std::to_string(systemError);
}

std::string toolFailedMessage(const TransferTool& tool, uint32_t exitCode) {
  return tool.errorPrefix + std::to_string(exitCode);
}
