// Randomized test of the terminal screen: millions of random bytes, weighted
// toward the control characters and printable text, with the wrap and
// new-line options switched at random. After every byte the screen's
// invariants must hold; the same stream fed in random chunks must give the
// same screen. VYR_TERMINAL_SEED=<n> repeats a run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>

#include "state/terminal_screen.h"

namespace {

ScreenWriteEffects write(TerminalScreen& screen, const unsigned char* bytes, int count) {
  ScreenWriteEffects effects;
  writeScreenBytes(screen, reinterpret_cast<const char*>(bytes), count, effects);
  return effects;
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
  std::mt19937 random(seed);

  constexpr int kBytes = 3'000'000;
  constexpr int kChunkLimit = 160;
  const char blankRow[kScreenColumns + 1] =
      "                                                                                ";

  TerminalScreen bytewise;  // one byte per write, checked after each
  TerminalScreen chunked;   // the same stream in random chunks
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
      chunked.autoWrap = bytewise.autoWrap;
      chunked.newLine = bytewise.newLine;
    }

    const unsigned char byte = randomByte(random);
    const TerminalCursor before = cursorOf(bytewise);
    const ScreenWriteEffects effects = write(bytewise, &byte, 1);
    const TerminalCursor after = cursorOf(bytewise);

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
