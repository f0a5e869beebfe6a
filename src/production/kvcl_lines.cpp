// The KVCL lines of the production commands (see kvcl_lines.h).
#include "production/kvcl_lines.h"

namespace {

// Entries line up with the step buttons: even indexes step up, odd ones step down, and index 6
// zeroes the offset.
const char* const kDacOffsetSteps[kDacOffsetButtons] = {"nd10\r", "nd-10\r", "nd5\r", "nd-5\r",
                                                        "nd1\r",  "nd-1\r",  "nd0\r"};
const char* const kPotSteps[kPotButtons] = {"SO50\r",  "SO-50\r", "SO10\r",
                                            "SO-10\r", "SO1\r",   "SO-1\r"};

}  // namespace

// Axis 3 gives "md300,3wc16384,wa10,3wc49152,wa10,jr-4\r"; a one-digit axis gives 39 bytes.
std::string dacPatternDefinitionLine(int axis) {
  const std::string n = std::to_string(axis);
  return "md" + n + "00," + n + "wc16384,wa10," + n + "wc49152,wa10,jr-4\r";
}

// Axis 3 gives "3mn,gt300,ar301\r", 16 bytes.
std::string dacPatternStartLine(int axis) {
  const std::string n = std::to_string(axis);
  return n + "mn,gt" + n + "00,ar" + n + "01\r";
}

// Axis 12 with button 1 gives "12nd-10\r"; only the button is range-checked, not the axis.
std::string dacOffsetLine(int axis, int button) {
  if (button < 0 || button >= kDacOffsetButtons) return std::string();
  return std::to_string(axis) + kDacOffsetSteps[button];
}

// Channel 2 with button 0 gives "2SO50\r".
std::string potStepLine(int channel, int button) {
  if (button < 0 || button >= kPotButtons) return std::string();
  return std::to_string(channel) + kPotSteps[button];
}
