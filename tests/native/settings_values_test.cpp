// The settings file's value forms: the truth rule and the colour form.
#include <gtest/gtest.h>

#include <cstdint>

#include "app/settings_values.h"

namespace {

struct TruthRow {
  const char* name;
  const char* text;  // nullptr: key absent
  bool fallback;
  bool expected;
};

TEST(SettingsValues, TruthRuleLooksAtTheFirstCharacterOnly) {
  // The first character alone decides: 't', 'T', 'y', 'Y', '-' or a digit 1 to 9 gives true, any
  // other first character gives false whatever the fallback ("on", " true"), and only empty or
  // absent text returns the fallback.
  const TruthRow rows[] = {
      {"True", "True", false, true},
      {"yes", "yes", false, true},
      {"1", "1", false, true},
      {"-1", "-1", false, true},
      {"7", "7", false, true},
      {"Yes upper", "YES", false, true},
      {"false", "false", true, false},
      {"no", "no", true, false},
      {"0", "0", true, false},
      {"on", "on", true, false},
      {"blank first", " true", true, false},
      {"empty keeps true default", "", true, true},
      {"empty keeps false default", "", false, false},
      {"absent keeps true default", nullptr, true, true},
      {"absent keeps false default", nullptr, false, false},
  };
  // The row's label goes into the failure message, so a failing row names itself.
  for (const TruthRow& row : rows)
    EXPECT_EQ(truthFromText(row.text, row.fallback), row.expected) << row.name;
}

TEST(SettingsValues, TruthIsWrittenAsWords) {
  EXPECT_STREQ(truthText(true), "true");
  EXPECT_STREQ(truthText(false), "false");
}

// One case of the colour form: a label, the text read, and the packed value expected.
struct ColourRow {
  const char* name;
  const char* text;
  uint32_t expected;
};

TEST(SettingsValues, ColourIsReadAsRedGreenBlue) {
  // Unlike every other expected value in the rows, so only the empty and absent rows can pass by
  // falling back.
  const uint32_t fallback = 0x00D0FDFF;
  // Red is packed into the low byte: "10,20" gives 10 + 20 * 256 = 0x140A; each number keeps its
  // low 8 bits (300 - 256 = 44, -1 gives 0xFF); missing numbers count as 0; blanks are skipped
  // only after a comma; text with no number gives 0, not the fallback.
  const ColourRow rows[] = {
      {"pure blue", "0,0,255", 0x00FF0000},
      {"white", "255,255,255", 0x00FFFFFF},
      {"red beyond 255 keeps low 8 bits", "300,0,0", 44},
      {"spaces after commas", "0, 255,0", 0x0000FF00},
      {"spaces everywhere after commas", "1,  2,\t3", 0x00030201},
      {"negative keeps low 8 bits", "-1,0,0", 0x000000FF},
      {"two numbers: blue missing is 0", "10,20", 0x0000140A},
      {"one number", "10", 0x0000000A},
      {"no number at all", "abc", 0},
      {"space before comma stops the scan", "10 ,20,30", 0x0000000A},
      {"huge number is held, not overflowed", "99999999999,0,0", 0xFF},
      {"number beyond 64 bits is held too", "123456789012345678901234567890,0,0", 0xFF},
      {"empty gives the fallback", "", fallback},
      {"absent gives the fallback", nullptr, fallback},
  };
  for (const ColourRow& row : rows)
    EXPECT_EQ(colourFromText(row.text, fallback), row.expected) << row.name;
}

// Written as decimal red,green,blue with no spaces: 0x00D0FDFF splits into red 0xFF = 255, green
// 0xFD = 253, blue 0xD0 = 208.
TEST(SettingsValues, ColourIsWrittenWithoutSpacesAndReadsBack) {
  EXPECT_EQ(colourText(0x00FFFFFF), "255,255,255");
  EXPECT_EQ(colourText(0x00D0FDFF), "255,253,208");
  EXPECT_EQ(colourText(0x00FF0000), "0,0,255");
  // Fallback 1 is none of these colours, so a read that fell back would fail the round trip.
  for (uint32_t colour : {0x00000000u, 0x00123456u, 0x00D0FDFFu, 0x00FFFFFFu})
    EXPECT_EQ(colourFromText(colourText(colour).c_str(), 1), colour);
}

}  // namespace

namespace {

// Random texts of the characters that matter to the scans: whatever a hand
// edit leaves in the file, a colour stays within 24 bits and a flag follows
// its first character; every colour survives a write and a read.
TEST(SettingsValues, RandomTextsKeepTheInvariants) {
  // A fixed seed gives the same texts on every run, so a failing text comes back.
  uint32_t seed = 12345;
  // A linear congruential step; the multiply and add wrap modulo 2^32 because the arithmetic is
  // unsigned.
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  // The comma appears twice so it is drawn twice as often; sizeof alphabet - 1 leaves out the
  // terminating NUL.
  const char alphabet[] = "0123456789,, \t+-xytn";
  for (int round = 0; round < 200000; ++round) {
    char text[16];
    // Length 0 to 14, so the 16-byte buffer always has room for the NUL.
    const int length = static_cast<int>(next() % 15);
    for (int i = 0; i < length; ++i) text[i] = alphabet[next() % (sizeof alphabet - 1)];
    text[length] = '\0';
    // Whatever the text, the top byte of a colour stays 0.
    ASSERT_EQ(colourFromText(text, 0) & 0xFF000000u, 0u) << text;
    // The model covers only this alphabet's characters; the empty text yields the fallback, true
    // here, and '0', '+', 'x', 'n', blanks and commas yield false.
    const bool expected = length == 0 ? true
                                      : (text[0] == 't' || text[0] == 'y' || text[0] == '-' ||
                                         (text[0] >= '1' && text[0] <= '9'));
    ASSERT_EQ(truthFromText(text, true), expected) << text;

    // Any 24-bit colour must read back as written.
    const uint32_t colour = next() & 0x00FFFFFFu;
    ASSERT_EQ(colourFromText(colourText(colour).c_str(), 0), colour);
  }
}

}  // namespace
