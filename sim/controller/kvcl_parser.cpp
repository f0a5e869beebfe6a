// KVCL line parsing: commas split commands; each is [axis]letters[argument].
#include "kvcl_parser.h"

#include <cctype>
#include <climits>
#include <cstdlib>

namespace vctl {

namespace {

// Strips leading and trailing whitespace; an all-space item becomes empty, which parseKvclLine
// then skips.
std::string trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// Accepts only plain digits (no sign, empty fails). With the 12-digit cap the largest value is
// 999999999999, which is then checked against `limit`.
bool parseDecimal(const std::string& digits, long limit, long* out) {
  if (digits.empty() || digits.size() > 12) return false;
  long v = 0;
  for (char c : digits) {
    if (!isdigit(static_cast<unsigned char>(c))) return false;
    v = v * 10 + (c - '0');
  }
  if (v > limit) return false;
  *out = v;
  return true;
}

// Reads axis digits, then letters, then either a quoted name or a signed number. For example,
// "3nd-5" gives axis 3, mnemonic "nd" and number -5. On an error it returns early, leaving the
// fields read so far set.
KvclCommand parseCommand(const std::string& raw) {
  KvclCommand cmd;
  cmd.text = raw;
  size_t i = 0;
  size_t n = raw.size();
  size_t start = i;
  while (i < n && isdigit(static_cast<unsigned char>(raw[i]))) ++i;
  if (i > start) {
    long axis = 0;
    if (!parseDecimal(raw.substr(start, i - start), 9999, &axis)) {
      cmd.error = "axis number out of range";
      return cmd;
    }
    cmd.hasAxis = true;
    cmd.axis = static_cast<int>(axis);
  }
  start = i;
  while (i < n && isalpha(static_cast<unsigned char>(raw[i]))) {
    cmd.mnemonic += static_cast<char>(tolower(static_cast<unsigned char>(raw[i])));
    ++i;
  }
  if (cmd.mnemonic.empty()) {
    cmd.error = "no command letters";
    return cmd;
  }
  if (i == n) return cmd;
  if (raw[i] == '"') {
    size_t close = raw.find('"', i + 1);
    if (close == std::string::npos) {
      cmd.error = "missing closing quote";
      return cmd;
    }
    cmd.hasText = true;
    cmd.argText = raw.substr(i + 1, close - i - 1);
    // hasText and argText stay set even when this error is recorded.
    if (close + 1 != n) cmd.error = "unexpected text after the quoted name";
    return cmd;
  }
  bool negative = false;
  if (raw[i] == '-' || raw[i] == '+') {
    negative = raw[i] == '-';
    ++i;
  }
  long value = 0;
  // An empty argument after a sign, such as "wa-", fails here because parseDecimal rejects empty
  // digits. Values above INT_MAX are rejected even though `number` is a long.
  if (!parseDecimal(raw.substr(i), LONG_MAX / 10, &value) || value > INT_MAX) {
    // `start` still points at the first letter, so skipping the mnemonic's length quotes
    // everything typed after the letters.
    cmd.error = "argument '" + raw.substr(start + cmd.mnemonic.size()) + "' is not a number";
    return cmd;
  }
  cmd.hasNumber = true;
  cmd.number = negative ? -value : value;
  return cmd;
}

}  // namespace

// Each double quote toggles inQuote, so commas inside a quoted name do not split. For example,
// `ec"a,b",wa10` yields two commands.
std::vector<KvclCommand> parseKvclLine(const std::string& line) {
  std::vector<KvclCommand> out;
  std::string item;
  bool inQuote = false;
  auto flush = [&]() {
    std::string t = trim(item);
    if (!t.empty()) out.push_back(parseCommand(t));
    item.clear();
  };
  for (char c : line) {
    if (c == '"') inQuote = !inQuote;
    if (c == ',' && !inQuote) {
      flush();
    } else {
      item += c;
    }
  }
  flush();
  return out;
}

// Uses each command's trimmed original text, not a rebuilt form, so the joined body reads as
// typed.
std::string joinKvcl(const std::vector<KvclCommand>& commands, size_t from) {
  std::string out;
  for (size_t i = from; i < commands.size(); ++i) {
    if (!out.empty()) out += ',';
    out += commands[i].text;
  }
  return out;
}

}  // namespace vctl
