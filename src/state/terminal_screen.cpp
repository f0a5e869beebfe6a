// The terminal's screen and view without any window (see the header): the
// four control characters, wrap and scrolling, and the arithmetic of
// painting, fitting the view and scroll-bar requests.
#include "state/terminal_screen.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr unsigned char kBell = 0x07;
constexpr unsigned char kBackspace = 0x08;
constexpr unsigned char kLineFeed = 0x0A;
constexpr unsigned char kCarriageReturn = 0x0D;

// One write in progress: the screen, the cursor and what the window must do.
struct ScreenWriter {
  char (&screen)[kScreenBytes];
  TerminalCursor cursor;
  const bool autoWrap;
  const bool newLine;
  ScreenWriteEffects& effects;

  void requestCaret() {
    effects.placeCaret = true;
    effects.caretCell = cursor;
  }

  // Rows 1..39 move up one row (the top row is lost) and the bottom row
  // becomes blank; the cursor stays on the last row it may use.
  void scrollUp() {
    std::memmove(screen, screen + kScreenColumns, (kScreenRows - 1) * kScreenColumns);
    std::memset(screen + (kScreenRows - 1) * kScreenColumns, ' ', kScreenColumns);
    ++effects.scrolls;
    cursor.row = kLastCursorRow;
  }

  void lineFeed() {
    ++cursor.row;
    if (cursor.row == kScreenRows - 1) scrollUp();
    requestCaret();
  }

  void carriageReturn() {
    cursor.column = 0;
    requestCaret();
    if (newLine) lineFeed();
  }

  void storeGlyph(unsigned char byte) {
    const int cell = cursor.row * kScreenColumns + cursor.column;
    screen[cell] = static_cast<char>(byte);
    effects.changedCells.set(cell);
    if (cursor.column < kLastColumn) {
      ++cursor.column;
    } else if (autoWrap) {
      carriageReturn();
      lineFeed();
    }
  }

  void put(unsigned char byte) {
    switch (byte) {
      case kBell:
        ++effects.beeps;
        break;
      case kBackspace:
        if (cursor.column > 0) --cursor.column;
        requestCaret();
        break;
      case kCarriageReturn:
        carriageReturn();
        break;
      case kLineFeed:
        lineFeed();
        break;
      default:
        storeGlyph(byte);
        break;
    }
  }
};

int32_t floorAtZero(int64_t value) { return static_cast<int32_t>(std::max<int64_t>(0, value)); }

}  // namespace

TerminalScreen::TerminalScreen() { std::memset(screen, ' ', sizeof screen); }

void writeScreenBytes(TerminalScreen& terminal, const char* bytes, int count,
                      ScreenWriteEffects& effects) {
  const TerminalCursor cursor{std::clamp<int32_t>(terminal.cursorRow, 0, kLastCursorRow),
                              std::clamp<int32_t>(terminal.cursorColumn, 0, kLastColumn)};
  ScreenWriter writer{terminal.screen, cursor, terminal.autoWrap, terminal.newLine, effects};
  for (int i = 0; i < count; ++i) writer.put(static_cast<unsigned char>(bytes[i]));
  terminal.cursorRow = writer.cursor.row;
  terminal.cursorColumn = writer.cursor.column;
}

PixelPoint cellOrigin(const TerminalView& view, TerminalCursor cell) {
  return {cell.column * view.charWidth - view.scrollX, cell.row * view.charHeight - view.scrollY};
}

PixelRect cellRunRect(const TerminalView& view, int row, int firstColumn, int count) {
  const PixelPoint origin = cellOrigin(view, {row, firstColumn});
  return {origin.x, origin.y, origin.x + count * view.charWidth, origin.y + view.charHeight};
}

PaintSpan paintSpanFor(const PixelRect& update, const TerminalView& geometry) {
  PaintSpan span;
  if (geometry.charWidth <= 0 || geometry.charHeight <= 0) return span;
  // Integer division rounds toward zero, as the cell of a pixel is found.
  span.firstRow =
      std::clamp((update.top + geometry.scrollY) / geometry.charHeight, 0, kScreenRows - 1);
  span.lastRow =
      std::min((update.bottom - 1 + geometry.scrollY) / geometry.charHeight, kScreenRows - 1);
  span.firstColumn =
      std::clamp((update.left + geometry.scrollX) / geometry.charWidth, 0, kLastColumn);
  const int lastColumn =
      std::min((update.right - 1 + geometry.scrollX) / geometry.charWidth, kLastColumn);
  span.columnCount = lastColumn - span.firstColumn + 1;
  // An empty rectangle names no column: draw no row rather than a negative
  // count of bytes.
  if (span.columnCount <= 0) {
    span.columnCount = 0;
    span.lastRow = span.firstRow - 1;
  }
  return span;
}

AxisFit fitScrollAxis(int32_t cellSize, int cells, int32_t clientSize, int32_t position) {
  AxisFit fit;
  fit.maximum = floorAtZero(static_cast<int64_t>(cellSize) * cells - clientSize);
  fit.shift = std::min(fit.maximum, position) - position;
  fit.position = position + fit.shift;
  return fit;
}

ScrollAxis scrollAxisOf(const TerminalView& view, bool horizontal) {
  return horizontal ? ScrollAxis{view.scrollX, view.scrollMaxX, view.charWidth, view.clientWidth}
                    : ScrollAxis{view.scrollY, view.scrollMaxY, view.charHeight, view.clientHeight};
}

int32_t scrollRequestChange(unsigned code, unsigned thumbPosition, const ScrollAxis& axis) {
  int64_t change = 0;
  switch (code) {
    case kScrollLineBack:
      change = -static_cast<int64_t>(axis.line);
      break;
    case kScrollLineOn:
      change = axis.line;
      break;
    case kScrollPageBack:
      change = -static_cast<int64_t>(axis.page);
      break;
    case kScrollPageOn:
      change = axis.page;
      break;
    case kScrollThumbPosition:
      change = static_cast<int64_t>(thumbPosition & 0xFFFF) - axis.position;
      break;
    case kScrollToStart:
      change = -static_cast<int64_t>(axis.position);
      break;
    case kScrollToEnd:
      change = static_cast<int64_t>(axis.maximum) - axis.position;
      break;
    default:  // thumb tracking, end of scroll, anything else
      return 0;
  }
  // Upper bound last: a position already beyond the maximum is pulled back.
  change = std::max<int64_t>(change, -static_cast<int64_t>(axis.position));
  change = std::min<int64_t>(change, static_cast<int64_t>(axis.maximum) - axis.position);
  return static_cast<int32_t>(change);
}
