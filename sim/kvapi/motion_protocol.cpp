// Motion endpoint lines: building requests, reading replies strictly.
#include "motion_protocol.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kvsim_codes.h"

namespace kvsim {

std::string formatMotionDouble(double value) {
  char text[40];
  // %.17g gives 17 significant digits, enough for every double to read back to the same value; 40
  // characters cover the longest form, such as "-1.2345678901234567e-308".
  snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::string motionRequest(const char* verb, const std::vector<std::string>& words) {
  std::string line = verb;
  for (const std::string& word : words) line += " " + word;
  return line;
}

namespace {

// The conversions below stop at a NUL inside the text and skip white space
// before it; both would let a garbled word pass as a number.
bool endsAtTextEnd(const std::string& text, const char* end) {
  // The end pointer reaches size() only if every character was consumed; an embedded NUL stops the
  // conversion early and so fails here.
  return end == text.c_str() + text.size();
}

}  // namespace

bool parseInt32(const std::string& text, int32_t* value) {
  // Checking the first character refuses leading blanks and '+', which strtoll would accept; 11
  // characters are enough for "-2147483648".
  if (text.empty() || text.size() > 11 || (text[0] != '-' && (text[0] < '0' || text[0] > '9')))
    return false;
  char* end = nullptr;
  errno = 0;
  long long v = strtoll(text.c_str(), &end, 10);
  // errno is cleared just before the call, so an ERANGE here comes from this conversion; the
  // bounds then narrow long long to int32.
  if (errno != 0 || !endsAtTextEnd(text, end) || v < INT32_MIN || v > INT32_MAX) return false;
  *value = static_cast<int32_t>(v);
  return true;
}

bool parseUint32(const std::string& text, uint32_t* value) {
  // No sign is allowed, because strtoull would turn "-1" into a huge value; 10 characters are
  // enough for 4294967295.
  if (text.empty() || text.size() > 10 || text[0] < '0' || text[0] > '9') return false;
  char* end = nullptr;
  errno = 0;
  unsigned long long v = strtoull(text.c_str(), &end, 10);
  if (errno != 0 || !endsAtTextEnd(text, end) || v > UINT32_MAX) return false;
  *value = static_cast<uint32_t>(v);
  return true;
}

bool parseFiniteDouble(const std::string& text, double* value) {
  // strtod skips leading white space, so the first character is checked here; "inf" and "nan"
  // parse but are refused by isfinite.
  if (text.empty() || isspace(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  double v = strtod(text.c_str(), &end);
  if (!endsAtTextEnd(text, end) || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

MotionReply parseMotionReply(const std::string& line) {
  MotionReply reply;
  std::vector<std::string> words;
  size_t at = 0;
  // Splits on single blanks, and runs of blanks produce no empty words.
  while (at < line.size()) {
    size_t end = line.find(' ', at);
    if (end == std::string::npos) end = line.size();
    if (end > at) words.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  if (!words.empty() && words[0] == "ok") {
    reply.ok = true;
    reply.values.assign(words.begin() + 1, words.end());
    return reply;
  }
  // Only negative codes count as errors; "err 0" or "err 5" falls through to the not-understood
  // case.
  if (words.size() >= 2 && words[0] == "err" && parseInt32(words[1], &reply.code) &&
      reply.code < 0) {
    // The message is the text after the code word and one blank: "err -5 axis 2 not enabled" gives
    // "axis 2 not enabled", and no text after the code gives an empty message.
    size_t codeEnd = line.find(words[1]) + words[1].size();
    reply.message = codeEnd < line.size() ? line.substr(codeEnd + 1) : std::string();
    return reply;
  }
  reply.code = kNoController;
  reply.message = "the controller's answer '" + line + "' was not understood";
  return reply;
}

bool commandTextFits(const char* text) {
  if (text == nullptr) return false;
  // strnlen stops at kMaxCommandText + 1, so an over-long text is caught without scanning all of
  // it; the text cannot hold a NUL because the C string ends there.
  size_t length = strnlen(text, kMaxCommandText + 1);
  if (length == 0 || length > kMaxCommandText) return false;
  return strpbrk(text, "\r\n") == nullptr;
}

}  // namespace kvsim
