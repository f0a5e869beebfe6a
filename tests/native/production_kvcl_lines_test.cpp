// The KVCL lines of the production commands: exact bytes and byte counts
// (those the other layers expect too come from tests/expect).
#include <gtest/gtest.h>

#include <string>

#include "expect/kvcl_lines.h"
#include "production/kvcl_lines.h"

namespace {

// The line the station builds, the line it must equal, and its expected length in bytes.
struct LineRow {
  const char* name;
  std::string line;
  std::string expected;
  size_t bytes;
};

TEST(KvclLines, LinesAreExact) {
  // Offset buttons 0 to 5 are up and down by 10, 5 and 1, button 6 zeroes, and button 7 gives an
  // empty line. For pots, buttons 0 to 5 step by 50, 10 and 1, and button 6 gives nothing.
  const LineRow rows[] = {
      {"DAC pattern definition axis 1", dacPatternDefinitionLine(1),
       kvcl_lines::dacPatternDefinition(1), 39},
      {"DAC pattern definition axis 8", dacPatternDefinitionLine(8),
       kvcl_lines::dacPatternDefinition(8), 39},
      {"DAC pattern start axis 1", dacPatternStartLine(1), kvcl_lines::dacPatternStart(1), 16},
      {"DAC pattern start axis 8", dacPatternStartLine(8), kvcl_lines::dacPatternStart(8), 16},
      {"DAC test stop", kDacTestStopLine, "wc,et\r", 6},
      {"offset UP 10 axis 1", dacOffsetLine(1, 0), "1nd10\r", 6},
      {"offset UP 10 axis 12", dacOffsetLine(12, 0), "12nd10\r", 7},
      {"offset DOWN 10 axis 1", dacOffsetLine(1, 1), "1nd-10\r", 7},
      {"offset DOWN 10 axis 12", dacOffsetLine(12, 1), "12nd-10\r", 8},
      {"offset UP 5 axis 1", dacOffsetLine(1, 2), "1nd5\r", 5},
      {"offset DOWN 5 axis 3", dacOffsetLine(3, 3), "3nd-5\r", 6},
      {"offset DOWN 5 axis 12", dacOffsetLine(12, 3), "12nd-5\r", 7},
      {"offset UP 1 axis 12", dacOffsetLine(12, 4), "12nd1\r", 6},
      {"offset DOWN 1 axis 1", dacOffsetLine(1, 5), "1nd-1\r", 6},
      {"zero offset axis 1", dacOffsetLine(1, 6), "1nd0\r", 5},
      {"zero offset axis 12", dacOffsetLine(12, 6), "12nd0\r", 6},
      {"offset no such button", dacOffsetLine(1, 7), "", 0},
      {"offsets kept", kDacOffsetStoreLine, "0nd0\r", 5},
      {"offsets abandoned", kDacOffsetAbandonLine, "ve\r", 3},
      {"pot UP in 10 counts steps by 50", potStepLine(3, 0), "3SO50\r", 6},
      {"pot DOWN in 10 counts steps by 50", potStepLine(1, 1), "1SO-50\r", 7},
      {"pot UP in 5 counts steps by 10", potStepLine(8, 2), "8SO10\r", 6},
      {"pot DOWN in 5 counts steps by 10", potStepLine(1, 3), "1SO-10\r", 7},
      {"pot UP in 1 count", potStepLine(1, 4), "1SO1\r", 5},
      {"pot DOWN in 1 count", potStepLine(1, 5), "1SO-1\r", 6},
      {"pot no such button", potStepLine(1, 6), "", 0},
      {"pots centred, channels 1 to 4", kPotCentreLineLow, kvcl_lines::kPotCentreLow, 36},
      {"pots centred, channels 5 to 8", kPotCentreLineHigh, kvcl_lines::kPotCentreHigh, 36},
      {"pot step reset", kPotResetStepLine, "0SO0\r", 5},
      {"pots write protected", kPotWriteProtectLine, "wc\r", 3},
      {"BRK-310 run", kBrk310RunLine, "ec\"5084_310_test.vyr1\"\r", 23},
      {"BRK-310 start", kBrk310StartLine, "mc150,mc250,mc350,mc450\r", 24},
  };
  for (const LineRow& row : rows) {
    EXPECT_EQ(row.line, row.expected) << row.name;
    // The length is checked apart from the text; a two-digit axis adds one byte, so "12nd-10\r" is
    // 8 bytes where "1nd-10\r" is 7.
    EXPECT_EQ(row.line.size(), row.bytes) << row.name;
  }
}

}  // namespace
