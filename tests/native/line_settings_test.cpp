// Serial line settings: the write time-out per byte, the DCB members built
// from the stored settings, and the error report text.
#include <gtest/gtest.h>

#include "serial/line_settings.h"

namespace {

// The rows fit 19200 divided by the baud rate, truncated. For example, 19200 / 110 = 174.5 gives
// 174, 19200 / 14400 gives 1, and 38400 or faster gives 0. Baud 0 also gives 0 here.
TEST(LineSettings, WriteTimeoutMultiplierPerBaudRate) {
  const struct {
    uint32_t baud;
    uint32_t multiplier;
  } rows[] = {{110, 174}, {300, 64},  {600, 32},  {1200, 16}, {2400, 8},   {4800, 4},   {9600, 2},
              {14400, 1}, {19200, 1}, {38400, 0}, {56000, 0}, {128000, 0}, {256000, 0}, {0, 0}};
  for (const auto& row : rows)
    EXPECT_EQ(writeTimeoutMultiplier(row.baud), row.multiplier) << row.baud << " baud";
}

TEST(LineSettings, WriteWaitIsASlackPlusTheBytesOnTheLine) {
  const struct {
    const char* name;
    uint32_t baud;
    uint32_t bytes;
    bool held;
    uint32_t limitMs;
  } rows[] = {
      {"nothing", 38400, 0, false, 2000},
      {"one byte at 38400, rounded up", 38400, 1, false, 2001},
      {"line feed at 9600", 9600, 1, false, 2002},
      {"3200 bytes at 38400", 38400, 3200, false, 3000},
      {"8192 bytes at 115200", 115200, 8192, false, 2854},
      {"80 bytes at 110", 110, 80, false, 2000 + 8728},
      {"baud 0 counts as 110", 0, 80, false, 2000 + 8728},
      {"long write at 110", 110, 0xFFFFFFFFu / 1000, false, 2000 + 468541855},
      {"longest write at 110 is capped short of INFINITE", 110, 0xFFFFFFFFu, false, 0xFFFFFFFEu},
      {"held line: nothing", 38400, 0, true, 250},
      {"held line: pattern line of the DAC test at 38400", 38400, 39, true, 250 + 13},
      {"held line: 8192 bytes at 115200", 115200, 8192, true, 250 + 854},
      {"held line keeps the bytes' time: 80 bytes at 110", 110, 80, true, 250 + 8728},
      {"held line, longest write still capped", 110, 0xFFFFFFFFu, true, 0xFFFFFFFEu},
  };
  // The sum is capped at 0xFFFFFFFE, so no byte count, not even 0xFFFFFFFF at 110 baud, yields
  // 0xFFFFFFFF, the value the row names INFINITE.
  for (const auto& row : rows)
    EXPECT_EQ(writeWaitLimitMs(row.baud, row.bytes, row.held), row.limitMs) << row.name;
}

// A write that ran out its bound makes the line count as held until a write
// sends every byte; other failures leave it as it was.
TEST(LineSettings, LineIsHeldFromAWriteThatRanOutItsBoundUntilOneCompletes) {
  // Each row gives the held state before the write, whether the write ran out its bound, and the
  // report code it ended with. A code of 0 means every byte was sent.
  const struct {
    const char* name;
    bool heldBefore;
    bool ranOut;
    uint32_t code;
    bool heldAfter;
  } rows[] = {
      {"full bound ran out, cancelled", false, true, 995, true},
      {"short bound ran out, cancelled", true, true, 995, true},
      {"ran out and ended short", false, true, kShortWriteCode, true},
      {"ran out but every byte went before the cancel took", true, true, 0, false},
      {"completed write restores the full bound", true, false, 0, false},
      {"completed write on a free line", false, false, 0, false},
      {"failed at once while held", true, false, 31, true},
      {"failed at once on a free line", false, false, 31, false},
      {"port ended it short while held", true, false, kShortWriteCode, true},
      {"port ended it short on a free line", false, false, kShortWriteCode, false},
  };
  // The rows fit one rule. A write that ran out holds the line unless its code is 0, a write with
  // code 0 frees the line, and any other failure keeps heldBefore.
  for (const auto& row : rows)
    EXPECT_EQ(lineHeldAfterWrite(row.heldBefore, row.ranOut, row.code), row.heldAfter) << row.name;
}

// A successful write that sent every asked byte gives 0, and one that sent fewer gives
// kShortWriteCode. A failed write gives its own error whatever was counted, even when every byte
// was.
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
      {"failed at once, the port gone", false, 21, 3, 0, 21},
  };
  for (const auto& row : rows)
    EXPECT_EQ(writeReportCode(row.succeeded, row.error, row.asked, row.written), row.code)
        << row.name;
  // The short-write code is reported as 0x5b4, in the same text form as any other error.
  EXPECT_EQ(comErrorText(kShortWriteCode), "<Com Error 0x5b4>");
}

// Bit 1 sets outxDsrFlow and dtrControl 2, and bit 2 sets rtsControl 2. With its bit clear, each
// control is 1, and bit 4 changes none of these members.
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
    // The CTS member and both XON/XOFF members stay false for every flow value, RTS/CTS included.
    EXPECT_FALSE(line.outxCtsFlow) << row.name;
    EXPECT_FALSE(line.outX) << row.name;
    EXPECT_FALSE(line.inX) << row.name;
  }
}

// The baud rate, byte size, parity and stop bits come out as given. Binary, the parity check and
// the XON/XOFF limits and characters take the values checked here, and the parity check is on even
// with parity 0.
TEST(LineSettings, StoredValuesGoThroughUnchanged) {
  const LineSettings line = lineSettingsFor(56000, 7, 2, 0, 0);
  EXPECT_EQ(line.baudRate, 56000u);
  EXPECT_EQ(line.byteSize, 7);
  EXPECT_EQ(line.parity, 2) << "even parity";
  EXPECT_EQ(line.stopBits, 0) << "one stop bit, independent of the parity";
  EXPECT_TRUE(line.binary);
  EXPECT_TRUE(line.parityCheck);
  EXPECT_TRUE(lineSettingsFor(56000, 8, 0, 0, 0).parityCheck) << "checked with no parity too";
  EXPECT_EQ(line.xonLimit, 100);
  EXPECT_EQ(line.xoffLimit, 100);
  EXPECT_EQ(line.xonChar, 0x11);
  EXPECT_EQ(line.xoffChar, 0x13);
}

// Codes print in lower-case hex with no padding, so 8 gives 0x8 and 995 gives 0x3e3. The largest
// 32-bit value prints as 0xffffffff.
TEST(LineSettings, ErrorReportIsLowerCaseHexWithoutLeadingZeros) {
  EXPECT_EQ(comErrorText(8), "<Com Error 0x8>");
  EXPECT_EQ(comErrorText(995), "<Com Error 0x3e3>");
  EXPECT_EQ(comErrorText(2), "<Com Error 0x2>");
  EXPECT_EQ(comErrorText(0xFFFFFFFF), "<Com Error 0xffffffff>");
}

}  // namespace
