// Serial line settings: the write time-out per byte, the DCB members built
// from the stored settings, and the error report text.
#include <gtest/gtest.h>

#include "serial/line_settings.h"

namespace {

TEST(LineSettings, WriteTimeoutMultiplierPerBaudRate) {
  const struct {
    uint32_t baud;
    uint32_t multiplier;
  } rows[] = {{110, 174}, {300, 64},  {600, 32},  {1200, 16}, {2400, 8},   {4800, 4},   {9600, 2},
              {14400, 1}, {19200, 1}, {38400, 0}, {56000, 0}, {128000, 0}, {256000, 0}, {0, 0}};
  for (const auto& row : rows)
    EXPECT_EQ(writeTimeoutMultiplier(row.baud), row.multiplier) << row.baud << " baud";
}

TEST(LineSettings, WriteWaitIsTwoSecondsPlusTheBytesOnTheLine) {
  const struct {
    const char* name;
    uint32_t baud;
    uint32_t bytes;
    uint32_t limitMs;
  } rows[] = {
      {"nothing", 38400, 0, 2000},
      {"one byte at 38400, rounded up", 38400, 1, 2001},
      {"line feed at 9600", 9600, 1, 2002},
      {"3200 bytes at 38400", 38400, 3200, 3000},
      {"8192 bytes at 115200", 115200, 8192, 2854},
      {"80 bytes at 110", 110, 80, 2000 + 8728},
      {"baud 0 counts as 110", 0, 80, 2000 + 8728},
      {"long write at 110", 110, 0xFFFFFFFFu / 1000, 2000 + 468541855},
      {"longest write at 110 is capped short of INFINITE", 110, 0xFFFFFFFFu, 0xFFFFFFFEu},
  };
  for (const auto& row : rows)
    EXPECT_EQ(writeWaitLimitMs(row.baud, row.bytes), row.limitMs) << row.name;
}

TEST(LineSettings, WriteEndsAreJudgedByResultAndCount) {
  const struct {
    const char* name;
    bool succeeded;
    uint32_t error;
    uint32_t asked, written;
    uint32_t code;
  } rows[] = {
      {"every byte", true, 0, 3, 3, 0},
      {"nothing asked", true, 0, 0, 0, 0},
      {"short", true, 0, 3, 1, kShortWriteCode},
      {"none written", true, 0, 8192, 0, kShortWriteCode},
      {"cancelled", false, 995, 8192, 64, 995},
      {"failed with every byte counted", false, 31, 3, 3, 31},
  };
  for (const auto& row : rows)
    EXPECT_EQ(writeReportCode(row.succeeded, row.error, row.asked, row.written), row.code)
        << row.name;
  EXPECT_EQ(comErrorText(kShortWriteCode), "<Com Error 0x5b4>");
}

TEST(LineSettings, FlowControlBitsDriveOnlyTheirLines) {
  const struct {
    const char* name;
    uint8_t flow;
    bool outxDsrFlow;
    uint8_t dtrControl;
    uint8_t rtsControl;
  } rows[] = {
      {"none", 0, false, 1, 1},     {"DTR/DSR", 1, true, 2, 1},
      {"RTS/CTS", 2, false, 1, 2},  {"XON/XOFF alone changes nothing", 4, false, 1, 1},
      {"all three", 7, true, 2, 2},
  };
  for (const auto& row : rows) {
    const LineSettings line = lineSettingsFor(38400, 8, 0, 0, row.flow);
    EXPECT_EQ(line.outxDsrFlow, row.outxDsrFlow) << row.name;
    EXPECT_EQ(line.dtrControl, row.dtrControl) << row.name;
    EXPECT_EQ(line.rtsControl, row.rtsControl) << row.name;
    EXPECT_FALSE(line.outxCtsFlow) << row.name;
    EXPECT_FALSE(line.outX) << row.name;
    EXPECT_FALSE(line.inX) << row.name;
  }
}

TEST(LineSettings, StoredValuesGoThroughUnchanged) {
  const LineSettings line = lineSettingsFor(56000, 7, 2, 0, 0);
  EXPECT_EQ(line.baudRate, 56000u);
  EXPECT_EQ(line.byteSize, 7);
  EXPECT_EQ(line.parity, 2) << "even parity";
  EXPECT_EQ(line.stopBits, 0) << "one stop bit, independent of the parity";
  EXPECT_TRUE(line.binary);
  EXPECT_TRUE(line.parityCheck);
  EXPECT_EQ(line.xonLimit, 100);
  EXPECT_EQ(line.xoffLimit, 100);
  EXPECT_EQ(line.xonChar, 0x11);
  EXPECT_EQ(line.xoffChar, 0x13);
}

TEST(LineSettings, ErrorReportIsLowerCaseHexWithoutLeadingZeros) {
  EXPECT_EQ(comErrorText(8), "<Com Error 0x8>");
  EXPECT_EQ(comErrorText(995), "<Com Error 0x3e3>");
  EXPECT_EQ(comErrorText(2), "<Com Error 0x2>");
  EXPECT_EQ(comErrorText(0xFFFFFFFF), "<Com Error 0xffffffff>");
}

}  // namespace
