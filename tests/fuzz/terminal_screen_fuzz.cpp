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

#include "fuzz_check.h"
#include "serial/terminal_screen.h"

namespace {

struct Screen {
  char cells[kScreenBytes];
  TerminalCursor cursor;
};

void checkWrite(const Screen& before, const Screen& after, const ScreenWriteEffects& effects) {
  FUZZ_CHECK(after.cursor.row >= 0 && after.cursor.row <= kLastCursorRow, "cursor row inside 0..38");
  FUZZ_CHECK(after.cursor.column >= 0 && after.cursor.column <= kLastColumn,
             "cursor column inside 0..79");
  for (int column = 0; column < kScreenColumns; ++column)
    FUZZ_CHECK(after.cells[(kScreenRows - 1) * kScreenColumns + column] == ' ', "row 39 blank");
  if (effects.placeCaret) {
    FUZZ_CHECK(effects.caretCell.row >= 0 && effects.caretCell.row <= kLastCursorRow &&
                   effects.caretCell.column >= 0 && effects.caretCell.column <= kLastColumn,
               "caret cell inside the screen");
  }
  if (effects.scrolls == 0) {
    for (int row = 0; row < kScreenRows; ++row) {
      const int first = row * kScreenColumns;
      if (std::memcmp(before.cells + first, after.cells + first, kScreenColumns) == 0) continue;
      for (int cell = first; cell < first + kScreenColumns; ++cell)
        FUZZ_CHECK(before.cells[cell] == after.cells[cell] || effects.changedCells.test(cell),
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  ScreenOptions options;
  options.autoWrap = (data[0] & 1) != 0;
  options.newLine = (data[0] & 2) != 0;
  const TerminalCursor start{static_cast<int8_t>(data[1]), static_cast<int8_t>(data[2])};
  const int chunk0 = data[3] % 64 + 1;
  const char* bytes = reinterpret_cast<const char*>(data + 4);
  const int count = static_cast<int>(size - 4);
  const int chunk = std::max(chunk0, (count + 15) / 16);  // at most 16 checked writes

  // One write of everything.
  static Screen whole;
  std::memset(whole.cells, ' ', sizeof whole.cells);
  whole.cursor = start;
  {
    static Screen before;
    before = whole;
    ScreenWriteEffects effects;
    writeScreenBytes(whole.cells, whole.cursor, options, bytes, count, effects);
    checkWrite(before, whole, effects);
    checkRuns(effects);
  }

  // The same bytes in chunks, each write checked on its own.
  static Screen chunked;
  std::memset(chunked.cells, ' ', sizeof chunked.cells);
  chunked.cursor = start;
  for (int done = 0; done < count; done += chunk) {
    static Screen before;
    before = chunked;
    ScreenWriteEffects effects;
    const int n = count - done < chunk ? count - done : chunk;
    writeScreenBytes(chunked.cells, chunked.cursor, options, bytes + done, n, effects);
    checkWrite(before, chunked, effects);
  }
  if (count == 0) return 0;  // no write, so the cursor was not brought inside
  FUZZ_CHECK(std::memcmp(whole.cells, chunked.cells, sizeof whole.cells) == 0 &&
                 whole.cursor.row == chunked.cursor.row &&
                 whole.cursor.column == chunked.cursor.column,
             "chunks make no difference to the screen and the cursor");
  return 0;
}
