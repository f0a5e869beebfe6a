// The simulation library's reading of the motion endpoint's reply lines, fed
// whatever comes back on the connection. Input: one reply line. Checks: a
// reply is understood only as "ok" with its values (the words after it) or
// as "err" with a negative code and the text after it, anything else gives
// the no-controller code and quotes the line; numbers are read only in their
// plain decimal form (what the reader accepts is re-read here digit by
// digit); a double goes out and comes back exactly; a command text passes
// only as one line of 1 to 1000 characters.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/fuzz_check.h"
#include "kvsim_codes.h"
#include "motion_protocol.h"

namespace {

std::vector<std::string> wordsOf(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  for (char c : line + " ") {
    if (c != ' ') {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

// "-"? digits, at most 11 characters: the form the controller prints.
bool plainDecimal(const std::string& text, bool sign, long long* value) {
  size_t at = sign && !text.empty() && text[0] == '-' ? 1 : 0;
  if (at == text.size() || text.size() > 11) return false;
  long long v = 0;
  for (size_t i = at; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  *value = at == 1 ? -v : v;
  return true;
}

void checkNumbers(const std::string& text) {
  long long expected = 0;
  int32_t i = 0;
  if (kvsim::parseInt32(text, &i)) {
    FUZZ_CHECK(plainDecimal(text, true, &expected) && expected == i,
               "an accepted int32 is plain decimal with that value");
  } else if (plainDecimal(text, true, &expected)) {
    FUZZ_CHECK(expected < INT32_MIN || expected > INT32_MAX,
               "a plain decimal int32 in range is accepted");
  }
  uint32_t u = 0;
  if (kvsim::parseUint32(text, &u)) {
    FUZZ_CHECK(plainDecimal(text, false, &expected) && text.size() <= 10 && expected == u,
               "an accepted uint32 is plain decimal digits with that value");
  } else if (plainDecimal(text, false, &expected) && text.size() <= 10) {
    FUZZ_CHECK(expected > UINT32_MAX, "plain decimal digits of a uint32 are accepted");
  }
  double d = 0;
  if (kvsim::parseFiniteDouble(text, &d)) {
    FUZZ_CHECK(std::isfinite(d), "an accepted double is finite");
    FUZZ_CHECK(
        (text[0] >= '0' && text[0] <= '9') || text[0] == '-' || text[0] == '+' || text[0] == '.',
        "an accepted double starts as a number does, not with a blank");
  }
}

void checkReply(const std::string& line) {
  const kvsim::MotionReply reply = kvsim::parseMotionReply(line);
  const std::vector<std::string> words = wordsOf(line);
  if (!words.empty() && words[0] == "ok") {
    FUZZ_CHECK(reply.ok, "a line whose first word is ok is a good reply");
    FUZZ_CHECK(reply.values == std::vector<std::string>(words.begin() + 1, words.end()),
               "the values are the words after ok");
    return;
  }
  FUZZ_CHECK(!reply.ok && reply.values.empty(), "only ok makes a good reply");
  long long code = 0;
  if (words.size() >= 2 && words[0] == "err" && plainDecimal(words[1], true, &code) && code < 0 &&
      code >= INT32_MIN) {
    FUZZ_CHECK(reply.code == code, "an error reply gives its code");
    const size_t codeEnd = line.find(words[1], line.find("err") + 3) + words[1].size();
    FUZZ_CHECK(reply.message == (codeEnd < line.size() ? line.substr(codeEnd + 1) : ""),
               "an error reply's message is the text after its code");
    return;
  }
  FUZZ_CHECK(reply.code == kvsim::kNoController, "a line not understood means no controller");
  FUZZ_CHECK(reply.message.find(line) != std::string::npos, "a line not understood is quoted");
}

void checkCommandText(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  const size_t length = strlen(text.c_str());
  const bool oneLine = text.substr(0, length).find_first_of("\r\n") == std::string::npos;
  FUZZ_CHECK(kvsim::commandTextFits(text.c_str()) == (length >= 1 && length <= 1000 && oneLine),
             "a command text passes when it is one line of 1 to 1000 characters");
}

void checkDoubleRoundTrip(const uint8_t* data, size_t size) {
  if (size < sizeof(double)) return;
  double value;
  std::memcpy(&value, data, sizeof value);
  double back = 0;
  const bool read = kvsim::parseFiniteDouble(kvsim::formatMotionDouble(value), &back);
  FUZZ_CHECK(read == std::isfinite(value), "a finite double is read back, no other");
  if (read)
    FUZZ_CHECK(std::memcmp(&back, &value, sizeof value) == 0, "a double comes back exactly");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  checkReply(line);
  checkNumbers(line);
  for (const std::string& word : wordsOf(line)) checkNumbers(word);
  checkCommandText(data, size);
  checkDoubleRoundTrip(data, size);
  return 0;
}
