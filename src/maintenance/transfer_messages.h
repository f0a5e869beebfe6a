// The texts of the transfer runner's message boxes (caption "Error"), each
// built in full before the box is shown. Numbers are plain decimal.
#pragma once

#include <cstdint>
#include <string>

#include "maintenance/tool_command_line.h"

std::string toolMissingMessage(const std::string& toolPath);
std::string localFileMissingMessage(const std::string& localPath);
std::string unusableAddressMessage();
std::string commandLineTooLongMessage(const std::string& toolPath, size_t length);
std::string createProcessFailedMessage(uint32_t systemError);
std::string toolTimedOutMessage();
std::string exitCodeUnreadableMessage(const std::string& toolPath, uint32_t systemError);
std::string toolFailedMessage(const TransferTool& tool, uint32_t exitCode);
