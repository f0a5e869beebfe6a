// Splits a line of the controller command language (KVCL) into commands:
// "3nd-5", "md100,1wc16384,wa10,jr-4", "ec\"test.vyr1\"". A command is an
// optional decimal axis/channel number, letters, and an optional argument
// (signed decimal or a quoted file name); commands are separated by commas.
#pragma once

#include <string>
#include <vector>

namespace vctl {

struct KvclCommand {
  std::string text;  // the command as typed, for messages
  bool hasAxis = false;
  int axis = 0;
  std::string mnemonic;  // letters, lower case ("so" for "SO")
  bool hasNumber = false;
  long number = 0;
  bool hasText = false;  // quoted argument
  std::string argText;
  std::string error;  // non-empty when the command could not be read
};

// Parses one line (without its line end). Empty items (",,") are skipped.
std::vector<KvclCommand> parseKvclLine(const std::string& line);

// The text of the commands from index `from` on, joined by commas
// (the body of a macro definition).
std::string joinKvcl(const std::vector<KvclCommand>& commands, size_t from);

}  // namespace vctl
