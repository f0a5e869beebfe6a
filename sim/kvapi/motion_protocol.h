// The request lines the simulation library sends to the virtual
// controller's motion endpoint, and the parsing of its one-line replies
// ("ok[ values]" or "err CODE message"). Platform-free.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvsim {

// "%.17g": the controller reads doubles back exactly.
std::string formatMotionDouble(double value);

// "verb handle axis" and friends: words joined by single blanks.
std::string motionRequest(const char* verb, const std::vector<std::string>& words);

struct MotionReply {
  bool ok = false;
  int32_t code = 0;                 // error code when !ok
  std::vector<std::string> values;  // words after "ok"
  std::string message;              // text after the code, or why the line was not understood
};

// A line that is neither "ok..." nor "err CODE ..." gives !ok with
// code kNoController (the link is out of step).
MotionReply parseMotionReply(const std::string& line);

bool parseInt32(const std::string& text, int32_t* value);
bool parseUint32(const std::string& text, uint32_t* value);
bool parseFiniteDouble(const std::string& text, double* value);

// zelcmdex text arguments travel as the rest of the line: no CR, LF or NUL
// inside, not empty, at most kMaxCommandText characters.
constexpr size_t kMaxCommandText = 1000;
bool commandTextFits(const char* text);

}  // namespace kvsim
