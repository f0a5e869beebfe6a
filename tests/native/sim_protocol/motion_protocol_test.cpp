// The simulation library's reading of the motion endpoint's replies, for
// words a garbled line can hold: a NUL inside a word, white space before
// it. Such a word is no number, and a reply holding one in its code is not
// understood.
#include <gtest/gtest.h>

#include <string>

#include "kvsim_codes.h"
#include "motion_protocol.h"

namespace {

TEST(MotionReplyNumbers, OnlyTheWholeWordInPlainFormIsANumber) {
  struct Row {
    const char* name;
    std::string text;
    bool isInt32, isUint32, isDouble;
  } rows[] = {
      {"plain", "5", true, true, true},
      {"negative", "-3", true, false, true},
      {"fraction", "0.5", false, false, true},
      {"NUL after the digits", std::string("5\0junk", 6), false, false, false},
      {"NUL alone", std::string(1, '\0'), false, false, false},
      {"NUL at the end", std::string("1.5\0", 4), false, false, false},
      {"tab before", "\t5", false, false, false},
      {"line feed before", "\n-3", false, false, false},
      {"vertical tab before", "\v1.5", false, false, false},
      {"blank before", " 5", false, false, false},
      {"blank after", "5 ", false, false, false},
      {"plus sign", "+5", false, false, true},
  };
  for (const Row& row : rows) {
    int32_t i = 0;
    uint32_t u = 0;
    double d = 0;
    EXPECT_EQ(kvsim::parseInt32(row.text, &i), row.isInt32) << row.name;
    EXPECT_EQ(kvsim::parseUint32(row.text, &u), row.isUint32) << row.name;
    EXPECT_EQ(kvsim::parseFiniteDouble(row.text, &d), row.isDouble) << row.name;
  }
}

TEST(MotionReplyNumbers, AGarbledCodeIsNotUnderstood) {
  const std::string lines[] = {std::string("err -3\0x bad handle", 19), "err \t-3 bad handle",
                               std::string("err \0 nothing", 13)};
  for (const std::string& line : lines) {
    const kvsim::MotionReply reply = kvsim::parseMotionReply(line);
    EXPECT_FALSE(reply.ok) << line;
    EXPECT_EQ(reply.code, kvsim::kNoController) << line;
  }
}

}  // namespace
