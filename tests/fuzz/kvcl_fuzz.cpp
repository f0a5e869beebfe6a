// The controller command language (KVCL) parser fed whatever a macro file
// or the console brings. Input: one line. Checks: every command read
// without error has lower-case letters, an axis within 0..9999 and at most
// one argument within the 32-bit range; commands are trimmed and not
// empty; and the commands joined again (as a macro body is kept) parse to
// the same commands.
#include <cctype>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "support/fuzz_check.h"
#include "kvcl_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const std::vector<vctl::KvclCommand> commands = vctl::parseKvclLine(line);
  for (const vctl::KvclCommand& c : commands) {
    FUZZ_CHECK(!c.text.empty(), "no empty command");
    FUZZ_CHECK(!std::isspace(static_cast<unsigned char>(c.text.front())) &&
                   !std::isspace(static_cast<unsigned char>(c.text.back())),
               "a command is trimmed");
    if (!c.error.empty()) continue;
    FUZZ_CHECK(!c.mnemonic.empty(), "a command has letters");
    for (char m : c.mnemonic) FUZZ_CHECK(m >= 'a' && m <= 'z', "the letters are lower case");
    FUZZ_CHECK(!c.hasAxis || (c.axis >= 0 && c.axis <= 9999), "the axis is within 0..9999");
    FUZZ_CHECK(!(c.hasNumber && c.hasText), "one argument at most");
    FUZZ_CHECK(!c.hasNumber || (c.number >= -static_cast<long>(INT_MAX) && c.number <= INT_MAX),
               "a number argument is within the 32-bit range");
    FUZZ_CHECK(!c.hasText || c.argText.find('"') == std::string::npos,
               "a quoted name holds no quote");
  }
  const std::vector<vctl::KvclCommand> again = vctl::parseKvclLine(vctl::joinKvcl(commands, 0));
  FUZZ_CHECK(again.size() == commands.size(), "joined commands parse to as many commands");
  for (size_t i = 0; i < again.size(); ++i)
    FUZZ_CHECK(again[i].text == commands[i].text && again[i].error == commands[i].error &&
                   again[i].mnemonic == commands[i].mnemonic &&
                   again[i].number == commands[i].number && again[i].argText == commands[i].argText,
               "joined commands parse to the same commands");
  return 0;
}
