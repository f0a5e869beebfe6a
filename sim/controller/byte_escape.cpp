// Escaping of console bytes for line-based replies.
#include "byte_escape.h"

#include <cctype>
#include <cstdio>

namespace vctl {

// The backslash is doubled before anything else, so input that already reads \x41 comes back
// unchanged rather than as 'A'. DEL (7f) and bytes from 80 up also become \xHH in lower case, e.g.
// 1b becomes \x1b.
std::string escapeBytes(const std::string& bytes) {
  std::string out;
  for (char ch : bytes) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char b[8];
      snprintf(b, sizeof b, "\\x%02x", c);
      out += b;
    }
  }
  return out;
}

namespace {

// Returns -1 for a non-hex character, so callers test for >= 0.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// A lone trailing backslash or an unknown escape keeps the backslash, and the next character is
// then read as ordinary text. \x needs two hex digits of either case, so "\x4G" stays as written.
std::string unescapeBytes(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    char e = text[i + 1];
    if (e == '\\') {
      out += '\\';
      ++i;
    } else if (e == 'r') {
      out += '\r';
      ++i;
    } else if (e == 'n') {
      out += '\n';
      ++i;
    } else if (e == 't') {
      out += '\t';
      ++i;
    } else if (e == 'x' && i + 3 < text.size() && hexDigit(text[i + 2]) >= 0 &&
               hexDigit(text[i + 3]) >= 0) {
      out += static_cast<char>(hexDigit(text[i + 2]) * 16 + hexDigit(text[i + 3]));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace vctl
