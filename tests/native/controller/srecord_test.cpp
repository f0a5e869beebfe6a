// S-record checking: good images of every data record size, and each kind
// of bad line reported with its line number.
#include <gtest/gtest.h>

#include "srecord.h"
#include "expect/srecord.h"

namespace {

using srecord::line;

// Lower-cases every character, then puts back the leading 'S' so only the type digit and the hex
// digits change case; the string must not be empty, since s[0] is written without a check.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  s[0] = 'S';
  return s;
}

// Each row pairs an image with the summary expected of it. highAddress is the last byte written,
// not one past it: in the S3 row, 10 bytes at 0x80030000 and 2 at 0x8003000a give 12 data bytes
// and a high of 0x8003000b. records counts every S line, including S0, S5 and the S7/S8/S9 entry,
// but not blank lines.
TEST(SRecord, GoodImages) {
  struct Row {
    const char* name;
    std::string image;
    uint64_t dataBytes;
    int records;
    uint32_t low, high;
    bool hasEntry;
    uint32_t entry;
  };
  // In the blank-lines row the later record has the lower address (0x8), so low and high are
  // expected to be the minimum and maximum, not the first and last. Rows without an S7, S8 or S9
  // line expect hasEntry false and an entry of 0.
  const Row rows[] = {
      {"S1 with S9",
       line(0, 0, "hdr") + "\n" + line(1, 0x1000, "abcd") + "\n" + line(9, 0x1000, "") + "\n", 4, 3,
       0x1000, 0x1003, true, 0x1000},
      {"S2 with S8, CRLF", line(2, 0x123456, "xy") + "\r\n" + line(8, 0x123456, "") + "\r\n", 2, 2,
       0x123456, 0x123457, true, 0x123456},
      {"S3 with S7 and S5 count",
       line(3, 0x80030000, "0123456789") + "\n" + line(3, 0x8003000a, "ab") + "\n" +
           line(5, 2, "") + "\n" + line(7, 0x80030000, "") + "\n",
       12, 4, 0x80030000, 0x8003000b, true, 0x80030000},
      {"blank lines and no final newline", "\n" + line(1, 0x10, "z") + "\n\n" + line(1, 0x8, "y"),
       2, 2, 0x8, 0x10, false, 0},
      {"lower-case hex", lower(line(1, 0x10, "{")), 1, 1, 0x10, 0x10, false, 0},
      {"built image", srecord::sampleImage("rtems 4.3.0", 0x80030000, 100), 100, 9, 0x80030000,
       0x80030063, true, 0x80030000},
  };
  // Each field is checked on its own and tagged with the row name, so one bad row does not hide
  // the others.
  for (const Row& r : rows) {
    vctl::SRecordSummary s = vctl::checkSRecordImage(r.image);
    EXPECT_TRUE(s.ok) << r.name << ": " << s.problem;
    EXPECT_EQ(s.dataBytes, r.dataBytes) << r.name;
    EXPECT_EQ(s.records, r.records) << r.name;
    EXPECT_EQ(s.lowAddress, r.low) << r.name;
    EXPECT_EQ(s.highAddress, r.high) << r.name;
    EXPECT_EQ(s.hasEntry, r.hasEntry) << r.name;
    EXPECT_EQ(s.entryAddress, r.entry) << r.name;
  }
}

TEST(SRecord, BadLinesNamed) {
  std::string good = line(1, 0x1000, "abcd");
  // Replaces the two checksum digits with "00", or with "01" if they already were "00", so the
  // checksum is wrong whatever its original value.
  std::string badSum =
      good.substr(0, good.size() - 2) + (good.substr(good.size() - 2) == "00" ? "01" : "00");
  struct Row {
    const char* name;
    std::string image;
    int badLine;
    const char* problem;
  };
  // The problem column is matched as a substring of the reported text. The empty image expects
  // badLine 0, because no single line is at fault.
  const Row rows[] = {
      {"bad checksum on line 3", good + "\n" + good + "\n" + badSum + "\n", 3, "checksum"},
      {"count larger than line", good + "\nS1090010000102030405\n", 2, "byte count"},
      {"count smaller than line", "S10300100001EC\n", 1, "byte count"},
      {"not hex", "S1050010zz01e9\n", 1, "not a hex digit"},
      {"odd digits", "S10400100\n", 1, "odd number"},
      {"reserved S4", "S4050010000100\n", 1, "unknown record type"},
      {"no S", good + "\nX1040010007b\n", 2, "does not start with S"},
      {"count too small for S3 address", "S3030000FC\n", 1, "too small"},
      {"data past the top address", good + "\n" + line(3, 0xffffffff, "ab") + "\n", 2,
       "runs past address ffffffff"},
      {"empty image", "\n\n", 0, "no S-records"},
  };
  for (const Row& r : rows) {
    vctl::SRecordSummary s = vctl::checkSRecordImage(r.image);
    EXPECT_FALSE(s.ok) << r.name;
    EXPECT_EQ(s.badLine, r.badLine) << r.name;
    EXPECT_NE(s.problem.find(r.problem), std::string::npos) << r.name << ": " << s.problem;
  }
}

// These cases expect a dotted number standing as its own word: "v5.1" is refused because the
// number is glued to a letter, and "42" is refused because it has no dot.
TEST(SRecord, VersionFromHeader) {
  EXPECT_EQ(vctl::versionFromHeader("rtems-vovede 4.3.0 build 7"), "4.3.0");
  EXPECT_EQ(vctl::versionFromHeader("v5.1"), "");  // glued to a letter: not taken
  EXPECT_EQ(vctl::versionFromHeader("fw 5.1"), "5.1");
  EXPECT_EQ(vctl::versionFromHeader("image 42"), "");
}

}  // namespace
