// The terminal screen fed whatever the serial line brings. Input: one byte
// of options (bit 0 auto wrap, bit 1 new line), the starting cursor row and
// column as signed bytes (a cursor outside the screen is allowed), one byte
// choosing a chunk size (at least a sixteenth of the bytes), then the bytes
// to write. Checks after every write: the cursor inside the screen and
// above the bottom row, the bottom row blank, every cell that changed named
// in the effects unless the screen scrolled, the caret inside the screen;
// and writing in chunks gives the same screen and cursor as one write.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "support/fuzz_check.h"
#include "state/terminal_screen.h"

namespace {

void checkWrite(const TerminalScreen& before, const TerminalScreen& after,
                const ScreenWriteEffects& effects) {
  FUZZ_CHECK(after.cursorRow >= 0 && after.cursorRow <= kLastCursorRow, "cursor row inside 0..38");
  FUZZ_CHECK(after.cursorColumn >= 0 && after.cursorColumn <= kLastColumn,
             "cursor column inside 0..79");
  for (int column = 0; column < kScreenColumns; ++column)
    FUZZ_CHECK(after.screen[(kScreenRows - 1) * kScreenColumns + column] == ' ', "row 39 blank");
  if (effects.placeCaret) {
    FUZZ_CHECK(effects.caretCell.row >= 0 && effects.caretCell.row <= kLastCursorRow &&
                   effects.caretCell.column >= 0 && effects.caretCell.column <= kLastColumn,
               "caret cell inside the screen");
  }
  if (effects.scrolls == 0) {
    for (int row = 0; row < kScreenRows; ++row) {
      const int first = row * kScreenColumns;
      if (std::memcmp(before.screen + first, after.screen + first, kScreenColumns) == 0) continue;
      for (int cell = first; cell < first + kScreenColumns; ++cell)
        FUZZ_CHECK(before.screen[cell] == after.screen[cell] || effects.changedCells.test(cell),
                   "a changed cell is named in the effects");
    }
  }
  FUZZ_CHECK((effects.changedCells >> ((kScreenRows - 1) * kScreenColumns)).none(),
             "no changed cell on row 39");
}

// The runs a window redraws (once per input: it visits every cell).
void checkRuns(const ScreenWriteEffects& effects) {
  forEachChangedRun(effects, [](int row, int first, int count) {
    FUZZ_CHECK(row >= 0 && row < kScreenRows - 1, "changed run on a row the cursor may use");
    FUZZ_CHECK(first >= 0 && count > 0 && first + count <= kScreenColumns,
               "changed run inside the row");
  });
}

// A blank screen with the input's options and starting cursor.
void startScreen(TerminalScreen& terminal, const uint8_t* data) {
  terminal = TerminalScreen();
  terminal.autoWrap = (data[0] & 1) != 0;
  terminal.newLine = (data[0] & 2) != 0;
  terminal.cursorRow = static_cast<int8_t>(data[1]);
  terminal.cursorColumn = static_cast<int8_t>(data[2]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int chunk0 = data[3] % 64 + 1;
  const char* bytes = reinterpret_cast<const char*>(data + 4);
  const int count = static_cast<int>(size - 4);
  const int chunk = std::max(chunk0, (count + 15) / 16);  // at most 16 checked writes

  // One write of everything.
  static TerminalScreen whole;
  startScreen(whole, data);
  {
    static TerminalScreen before;
    before = whole;
    ScreenWriteEffects effects;
    writeScreenBytes(whole, bytes, count, effects);
    checkWrite(before, whole, effects);
    checkRuns(effects);
  }

  // The same bytes in chunks, each write checked on its own.
  static TerminalScreen chunked;
  startScreen(chunked, data);
  for (int done = 0; done < count; done += chunk) {
    static TerminalScreen before;
    before = chunked;
    ScreenWriteEffects effects;
    const int n = count - done < chunk ? count - done : chunk;
    writeScreenBytes(chunked, bytes + done, n, effects);
    checkWrite(before, chunked, effects);
  }
  if (count == 0) return 0;  // no write, so the cursor was not brought inside
  FUZZ_CHECK(std::memcmp(whole.screen, chunked.screen, sizeof whole.screen) == 0 &&
                 whole.cursorRow == chunked.cursorRow && whole.cursorColumn == chunked.cursorColumn,
             "chunks make no difference to the screen and the cursor");
  return 0;
}
