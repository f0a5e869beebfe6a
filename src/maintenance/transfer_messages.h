// The texts of the transfer runner's message boxes (caption "Error"), each
// built in full before the box is shown. Numbers are plain decimal.
#pragma once

#include <cstdint>
#include <string>

#include "maintenance/child_wait.h"
#include "maintenance/tool_command_line.h"

std::string toolMissingMessage(const std::string& toolPath);
std::string localFileMissingMessage(const std::string& localPath);
// The box text for an address the check refused (None, never shown, gets the
// white-space text).
std::string unusableAddressMessage(AddressFault fault);
std::string commandLineTooLongMessage(const std::string& toolPath, size_t length);
std::string createProcessFailedMessage(uint32_t systemError);
std::string toolTimedOutMessage();
std::string exitCodeUnreadableMessage(const std::string& toolPath, uint32_t systemError);
std::string toolFailedMessage(const TransferTool& tool, uint32_t exitCode);

// What the runner makes of a tool's end: result 0 and no message when it
// succeeded, otherwise result 1 and the text of its box. `readError` is the
// system error of the failed exit-status read (StatusUnreadable only).
struct ToolEnd {
  int result;
  std::string message;
};
ToolEnd judgeToolEnd(const TransferTool& tool, const std::string& toolPath,
                     const ChildVerdict& verdict, uint32_t readError);
