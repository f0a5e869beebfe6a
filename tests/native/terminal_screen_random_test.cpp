// Randomized test of the terminal screen: millions of random bytes, weighted
// toward the control characters and printable text, with the wrap and
// new-line options switched at random. After every byte the screen's
// invariants must hold and every cell and the cursor must be as a model of
// the screen's rules, written here from the rules alone, has them; the same
// stream fed in random chunks must give the same screen. VYR_TERMINAL_SEED=<n>
// repeats a run (scripts/test gives a fixed one; without it each run draws
// its own).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "state/terminal_screen.h"

namespace {

ScreenWriteEffects write(TerminalScreen& screen, const unsigned char* bytes, int count) {
  ScreenWriteEffects effects;
  writeScreenBytes(screen, reinterpret_cast<const char*>(bytes), count, effects);
  return effects;
}

// The screen's rules, one byte at a time, as a technician would read them: BEL
// changes nothing; BS steps back a column (never erasing, never past column
// 0); CR goes to column 0, and with the new-line option also feeds a line;
// LF goes down a row keeping the column, and a feed onto the bottom row
// scrolls everything up one row instead, leaving the bottom row blank;
// anything else is stored at the cursor, which moves right, and a glyph in
// the last column wraps (CR LF) with the wrap option, or stays there without.
struct ScreenModel {
  std::vector<std::string> rows = std::vector<std::string>(40, std::string(80, ' '));
  int row = 0, column = 0;
  bool autoWrap = true, newLine = false;

  void lineFeed() {
    if (++row < 39) return;
    rows.erase(rows.begin());
    rows.push_back(std::string(80, ' '));
    row = 38;
  }
  void put(unsigned char byte) {
    switch (byte) {
      case '\a':
        return;
      case '\b':
        if (column > 0) --column;
        return;
      case '\r':
        column = 0;
        if (newLine) lineFeed();
        return;
      case '\n':
        lineFeed();
        return;
      default:
        rows[row][column] = static_cast<char>(byte);
        if (column < 79) {
          ++column;
        } else if (autoWrap) {
          put('\r');
          put('\n');
        }
    }
  }
};

// The first cell where the screen and the model differ, or "" when none.
std::string firstDifference(const TerminalScreen& screen, const ScreenModel& model) {
  for (int row = 0; row < kScreenRows; ++row)
    for (int column = 0; column < kScreenColumns; ++column) {
      const char cell = screen.screen[row * kScreenColumns + column];
      if (cell != model.rows[row][column])
        return "row " + std::to_string(row) + " column " + std::to_string(column) + ": screen " +
               std::to_string(static_cast<unsigned char>(cell)) + ", rules " +
               std::to_string(static_cast<unsigned char>(model.rows[row][column]));
    }
  if (screen.cursorRow != model.row || screen.cursorColumn != model.column)
    return "cursor at " + std::to_string(screen.cursorRow) + "," +
           std::to_string(screen.cursorColumn) + ", rules " + std::to_string(model.row) + "," +
           std::to_string(model.column);
  return "";
}

unsigned char randomByte(std::mt19937& random) {
  const unsigned pick = random() % 100;
  if (pick < 40) return static_cast<unsigned char>(0x20 + random() % 0x5F);  // printable
  if (pick < 52) return '\n';
  if (pick < 62) return '\r';
  if (pick < 72) return '\b';
  if (pick < 75) return '\a';
  return static_cast<unsigned char>(random() % 256);  // anything at all
}

TEST(ScreenRandom, InvariantsHoldAfterEveryByte) {
  const char* seedText = std::getenv("VYR_TERMINAL_SEED");
  const unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10))
                                 : std::random_device{}();
  SCOPED_TRACE(testing::Message() << "VYR_TERMINAL_SEED=" << seed);
  printf("VYR_TERMINAL_SEED=%u\n", seed);
  std::mt19937 random(seed);

  constexpr int kBytes = 3'000'000;
  constexpr int kChunkLimit = 160;
  const char blankRow[kScreenColumns + 1] =
      "                                                                                ";

  TerminalScreen bytewise;  // one byte per write, checked after each
  TerminalScreen chunked;   // the same stream in random chunks
  ScreenModel rules;        // the same stream through the model
  unsigned char pending[kChunkLimit];
  int pendingCount = 0;
  int chunkSize = 1;

  for (int i = 0; i < kBytes; ++i) {
    if (random() % 1000 == 0) {
      // Options change between writes; the chunked copy must see the change
      // at the same point of the stream, so its pending bytes go first.
      write(chunked, pending, pendingCount);
      pendingCount = 0;
      if (random() % 2)
        bytewise.autoWrap = !bytewise.autoWrap;
      else
        bytewise.newLine = !bytewise.newLine;
      chunked.autoWrap = rules.autoWrap = bytewise.autoWrap;
      chunked.newLine = rules.newLine = bytewise.newLine;
    }

    const unsigned char byte = randomByte(random);
    const TerminalCursor before = cursorOf(bytewise);
    const ScreenWriteEffects effects = write(bytewise, &byte, 1);
    const TerminalCursor after = cursorOf(bytewise);
    rules.put(byte);
    // The cursor after every byte; cell by cell (costly) after every byte near
    // the start, where a wrong rule shows first, then at every 256th byte: a
    // wrong cell stays until something overwrites it.
    ASSERT_EQ(after.row, rules.row) << "byte " << i << " (" << int(byte) << ")";
    ASSERT_EQ(after.column, rules.column) << "byte " << i << " (" << int(byte) << ")";
    if (i < 20000 || i % 256 == 0) {
      ASSERT_EQ(firstDifference(bytewise, rules), "") << "byte " << i << " (" << int(byte) << ")";
    }

    ASSERT_GE(after.row, 0) << "byte " << i;
    ASSERT_LE(after.row, kLastCursorRow) << "byte " << i;
    ASSERT_GE(after.column, 0) << "byte " << i;
    ASSERT_LE(after.column, kLastColumn) << "byte " << i;
    ASSERT_EQ(0, std::memcmp(bytewise.screen + (kScreenRows - 1) * kScreenColumns, blankRow,
                             kScreenColumns))
        << "bottom row written at byte " << i;
    if (byte != '\a' && byte != '\b' && byte != '\r' && byte != '\n') {
      // The glyph sits where the cursor was, a row higher for each scroll of its wrap.
      const int row = before.row - effects.scrolls;
      ASSERT_EQ(static_cast<unsigned char>(bytewise.screen[row * kScreenColumns + before.column]),
                byte)
          << "byte " << i;
    }

    pending[pendingCount++] = byte;
    if (pendingCount == chunkSize) {
      write(chunked, pending, pendingCount);
      pendingCount = 0;
      chunkSize = 1 + static_cast<int>(random() % kChunkLimit);
      ASSERT_EQ(0, std::memcmp(chunked.screen, bytewise.screen, kScreenBytes)) << "byte " << i;
      ASSERT_EQ(chunked.cursorRow, bytewise.cursorRow) << "byte " << i;
      ASSERT_EQ(chunked.cursorColumn, bytewise.cursorColumn) << "byte " << i;
    }
  }
}

}  // namespace
