// The terminal without any window, as two records of the station's state:
// the screen (the 80 x 40 cells, the cursor and the two options that shape a
// write) with its one write function, fed bytes, that says what the window
// has to do about them (cells to redraw, a scroll of the whole screen, beeps,
// the caret); and the view (the cell size and the two scroll axes) with the
// arithmetic of painting, of fitting the view to the client area and of
// scroll-bar requests. The Win32 side is serial/terminal.cpp.
#pragma once

#include <bitset>
#include <cstdint>

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 40;
constexpr int kScreenBytes = kScreenColumns * kScreenRows;
// The cursor never goes below this row: the bottom row of the screen is
// always blank, and a line feed that would reach it scrolls the screen.
constexpr int kLastCursorRow = kScreenRows - 2;
constexpr int kLastColumn = kScreenColumns - 1;

struct TerminalCursor {
  int32_t row = 0;
  int32_t column = 0;
};

// The terminal's screen: what a write changes. Starts blank (all spaces) with
// the cursor at the top left.
struct TerminalScreen {
  TerminalScreen();

  bool autoWrap = true;  // a glyph in the last column moves on to the next line
  bool newLine = false;  // a carriage return also feeds a line
  int32_t cursorRow = 0;
  int32_t cursorColumn = 0;
  char screen[kScreenBytes];  // row by row, no terminators
};

inline TerminalCursor cursorOf(const TerminalScreen& terminal) {
  return {terminal.cursorRow, terminal.cursorColumn};
}

// What a write asks of the window. A scroll means the whole client area is
// redrawn, so the changed cells then need nothing of their own.
struct ScreenWriteEffects {
  std::bitset<kScreenBytes> changedCells;  // bit row * 80 + column
  int scrolls = 0;                         // times the screen moved up a row
  int beeps = 0;
  bool placeCaret = false;   // a BS, CR or LF moved the cursor...
  TerminalCursor caretCell;  // ...and the caret belongs here (the last such request)
};

// Puts `count` bytes on the screen at the cursor: BEL beeps, BS steps back
// without erasing, CR returns (and feeds a line with `newLine`), LF feeds a
// line keeping the column; every other byte is a glyph in one cell. Adds what
// it did to `effects`. A cursor outside the screen is first brought inside.
void writeScreenBytes(TerminalScreen& terminal, const char* bytes, int count,
                      ScreenWriteEffects& effects);

// Calls visit(row, firstColumn, count) for each run of adjacent changed cells
// in a row; nothing when the screen scrolled.
template <typename Visit>
void forEachChangedRun(const ScreenWriteEffects& effects, Visit visit) {
  if (effects.scrolls > 0) return;
  for (int row = 0; row < kScreenRows; ++row) {
    int column = 0;
    while (column < kScreenColumns) {
      if (!effects.changedCells.test(row * kScreenColumns + column)) {
        ++column;
        continue;
      }
      const int first = column;
      while (column < kScreenColumns && effects.changedCells.test(row * kScreenColumns + column))
        ++column;
      visit(row, first, column - first);
    }
  }
}

// Pixels of the client area.
struct PixelRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};
struct PixelPoint {
  int32_t x = 0;
  int32_t y = 0;
};

// The view of the screen in the client area: the cell size, and for each of
// the two scroll axes the position (the view's offset into the screen), its
// largest value and the client size, in pixels.
struct TerminalView {
  int32_t charWidth = 0;
  int32_t charHeight = 0;
  int32_t scrollX = 0;
  int32_t scrollY = 0;
  int32_t scrollMaxX = 0;
  int32_t scrollMaxY = 0;
  int32_t clientWidth = 0;
  int32_t clientHeight = 0;
};

// Top-left corner of a cell in the client area (also where the caret goes).
PixelPoint cellOrigin(const TerminalView& view, TerminalCursor cell);
// The client-area rectangle of `count` cells of a row from `firstColumn` on.
PixelRect cellRunRect(const TerminalView& view, int row, int firstColumn, int count);

// The rows and columns a paint of an update rectangle draws: rows firstRow to
// lastRow (none when lastRow < firstRow), in each `columnCount` cells from
// `firstColumn`. Indices are clamped to the screen, so an update rectangle
// beyond it still names cells of the screen and nothing outside is read; with
// no cell size yet nothing is drawn.
struct PaintSpan {
  int firstRow = 0;
  int lastRow = -1;
  int firstColumn = 0;
  int columnCount = 0;
};
PaintSpan paintSpanFor(const PixelRect& update, const TerminalView& view);

// One scroll bar fitted to a new client size: the largest position, the
// position pulled back within it, and the shift of the position (zero or
// negative; the window content moves by minus this).
struct AxisFit {
  int32_t maximum = 0;
  int32_t position = 0;
  int32_t shift = 0;
};
AxisFit fitScrollAxis(int32_t cellSize, int cells, int32_t clientSize, int32_t position);

// Scroll-bar request codes, as the platform numbers them.
enum ScrollRequestCode : unsigned {
  kScrollLineBack = 0,  // line up / left
  kScrollLineOn = 1,    // line down / right
  kScrollPageBack = 2,  // page up / left
  kScrollPageOn = 3,    // page down / right
  kScrollThumbPosition = 4,
  kScrollThumbTrack = 5,
  kScrollToStart = 6,  // top / left
  kScrollToEnd = 7,    // bottom / right
  kScrollEnd = 8,
};

struct ScrollAxis {
  int32_t position = 0;
  int32_t maximum = 0;
  int32_t line = 0;  // one cell
  int32_t page = 0;  // the client size
};

// One of the view's two axes: the horizontal one or the vertical one.
ScrollAxis scrollAxisOf(const TerminalView& view, bool horizontal);

// The change of position a request wants, clamped so the position stays in
// 0..maximum. Thumb tracking, the end of a scroll and unknown codes want no
// change: the view moves when the thumb is released.
int32_t scrollRequestChange(unsigned code, unsigned thumbPosition, const ScrollAxis& axis);
