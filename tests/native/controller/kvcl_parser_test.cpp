// KVCL line parsing, as a table of lines the station sends and bad ones.
#include <gtest/gtest.h>

#include "kvcl_parser.h"

namespace {

// Each table row holds a line as the station sends it and the commands expected from it, each
// flattened by describe.
struct ParseRow {
  const char* name;
  const char* line;
  // Each command as "axis|mnemonic|number|text|error" (empty fields when absent).
  std::vector<std::string> expected;
};

// Axis, number and text appear only when their has-flags are set, and any error collapses to "E".
// The table therefore checks that an error occurred but not its wording.
std::string describe(const vctl::KvclCommand& c) {
  return (c.hasAxis ? std::to_string(c.axis) : "") + "|" + c.mnemonic + "|" +
         (c.hasNumber ? std::to_string(c.number) : "") + "|" + (c.hasText ? c.argText : "") + "|" +
         (c.error.empty() ? "" : "E");
}

// The rows show that mnemonics come back in lower case ("3SO50" gives "so"), a leading '+' is
// dropped, and empty items yield no command, so an empty line yields none at all.
TEST(KvclParser, Table) {
  const ParseRow rows[] = {
      {"version", "ve", {"|ve|||"}},
      {"offset step down", "3nd-5", {"3|nd|-5||"}},
      {"two-digit axis", "12nd0", {"12|nd|0||"}},
      {"store offsets", "0nd0", {"0|nd|0||"}},
      {"pot step upper case", "3SO50", {"3|so|50||"}},
      {"pattern definition",
       "md100,1wc16384,wa10,1wc49152,wa10,jr-4",
       {"|md|100||", "1|wc|16384||", "|wa|10||", "1|wc|49152||", "|wa|10||", "|jr|-4||"}},
      {"pattern start", "1mn,gt100,ar101", {"1|mn|||", "|gt|100||", "|ar|101||"}},
      {"stop all", "wc,et", {"|wc|||", "|et|||"}},
      {"pot write values", "1wc32768,2wc32768", {"1|wc|32768||", "2|wc|32768||"}},
      {"macro file", "ec\"5084_310_test.vyr1\"", {"|ec||5084_310_test.vyr1|"}},
      {"quoted comma stays inside", "ec\"a,b.vyr1\"", {"|ec||a,b.vyr1|"}},
      {"macro calls", "mc150,mc250", {"|mc|150||", "|mc|250||"}},
      {"empty items skipped", "ve,,ve,", {"|ve|||", "|ve|||"}},
      {"blanks around commands", " ve , et ", {"|ve|||", "|et|||"}},
      {"plus sign", "1nd+5", {"1|nd|5||"}},
      {"no letters", "123", {"123||||E"}},
      {"bad argument", "1nd5x", {"1|nd|||E"}},
      {"unterminated quote", "ec\"abc", {"|ec|||E"}},
      {"text after quote", "ec\"a\"b", {"|ec||a|E"}},
      {"number too large", "1nd99999999999", {"1|nd|||E"}},
      {"empty line", "", {}},
  };
  // EXPECT is used rather than ASSERT, so every failing row is reported by its name.
  for (const ParseRow& row : rows) {
    std::vector<vctl::KvclCommand> got = vctl::parseKvclLine(row.line);
    std::vector<std::string> described;
    for (const auto& c : got) described.push_back(describe(c));
    EXPECT_EQ(described, row.expected) << "row: " << row.name;
  }
}

// joinKvcl from index 1 leaves out the leading md800 and rejoins the rest with commas. The result
// equals the line's text after its first comma.
TEST(KvclParser, JoinKeepsMacroBody) {
  auto cmds = vctl::parseKvclLine("md800,8wc16384,wa10,8wc49152,wa10,jr-4");
  EXPECT_EQ(vctl::joinKvcl(cmds, 1), "8wc16384,wa10,8wc49152,wa10,jr-4");
}

}  // namespace
