// Message texts of the transfer runner.
#include "maintenance/transfer_messages.h"

namespace {

// Both texts start with ". " and close the sentence before them, as in "File not found
// C:\p\tftp.exe. Check the application paths in ...".
const char kCheckPaths[] = ". Check the application paths in \"Tools | Options\".";
const char kCheckAddress[] = ". Check the IP address in \"Tools | Options\".";

}  // namespace

std::string toolMissingMessage(const std::string& toolPath) {
  return "File not found " + toolPath + kCheckPaths;
}

std::string localFileMissingMessage(const std::string& localPath) {
  return "Test macro " + localPath + " not found" + kCheckPaths;
}

std::string unusableAddressMessage(AddressFault fault) {
  const std::string start = "Invalid controller address: ";
  switch (fault) {
    case AddressFault::Empty:
      return start + "it is empty" + kCheckAddress;
    case AddressFault::LeadingDash:
      return start + "it must not start with \"-\"" + kCheckAddress;
    case AddressFault::None:
    case AddressFault::BlankOrQuote:
      break;
  }
  return start + "it must not contain white space or double quotes" + kCheckAddress;
}

std::string commandLineTooLongMessage(const std::string& toolPath, size_t length) {
  // A 1100-character line gives a text ending "is too long: 1100 characters, at most 1039".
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
  return "Unable to read the exit code of " + toolPath + ", error: " + std::to_string(systemError);
}

std::string toolFailedMessage(const TransferTool& tool, uint32_t exitCode) {
  // The prefix ends in a space, so exit code 2 of the TFTP tool gives "Tftp returned error 2"; as
  // the code is unsigned, one with the top bit set prints as a large positive number.
  return tool.errorPrefix + std::to_string(exitCode);
}

ToolEnd judgeToolEnd(const TransferTool& tool, const std::string& toolPath,
                     const ChildVerdict& verdict, uint32_t readError) {
  switch (verdict.outcome) {
    // Success carries an empty text; the runner shows a box only for result 1.
    case ChildOutcome::Succeeded:
      return {0, ""};
    case ChildOutcome::TimedOut:
      return {1, toolTimedOutMessage()};
    case ChildOutcome::StatusUnreadable:
      // readError matters only here; the other outcomes ignore it.
      return {1, exitCodeUnreadableMessage(toolPath, readError)};
    case ChildOutcome::Failed:
      break;
  }
  // Failed leaves the switch and reports verdict.exitStatus, the child's own exit status.
  return {1, toolFailedMessage(tool, verdict.exitStatus)};
}
