// The terminal in a real window under Wine: painting an update region, the
// font and its cell size, the scroll bars fitted to the client area, the
// caret, and typed characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "serial/serial_io.h"
#include "support/terminal_window.h"

using terminal_window::TerminalWindow;

namespace {

// The three colours are distinct so that each pixel sorts into one class: background, untouched,
// or anything else. Text is never compared directly, so smoothed shades of the glyph also count as
// ink.
constexpr COLORREF kText = RGB(0, 0, 255);
constexpr COLORREF kBackground = RGB(255, 255, 0);
constexpr COLORREF kUntouched = RGB(255, 0, 0);  // painted by the test before the terminal paints
// A glyph that stays inside its cell: smoothed edges of wider ones reach
// into the next cell.
constexpr char kGlyph = '|';

// What the pixels of one client-area cell show.
enum class CellLook { kUntouched, kBlank, kGlyph, kMixed };

// Returns the look as a word, so that a failing EXPECT_EQ prints "blank" or "mixed" rather than an
// enum value.
const char* lookName(CellLook look) {
  switch (look) {
    case CellLook::kUntouched:
      return "untouched";
    case CellLook::kBlank:
      return "blank";
    case CellLook::kGlyph:
      return "glyph";
    default:
      return "mixed";
  }
}

// Classifies one cell in client coordinates, at pixel (clientColumn * charWidth, clientRow *
// charHeight), whatever the scroll offset. It counts every pixel of the cell. For example, a 9 by
// 16 cell has 144 pixels: 120 background and 24 ink gives kGlyph, while 1 untouched and 143
// background gives kMixed.
CellLook cellLook(HDC dc, const AppState& state, int clientRow, int clientColumn) {
  int untouched = 0, background = 0, other = 0;
  for (int y = 0; y < state.view.charHeight; ++y) {
    for (int x = 0; x < state.view.charWidth; ++x) {
      const COLORREF pixel = GetPixel(dc, clientColumn * state.view.charWidth + x,
                                      clientRow * state.view.charHeight + y);
      if (pixel == kUntouched)
        ++untouched;
      else if (pixel == kBackground)
        ++background;
      else
        ++other;
    }
  }
  const int all = state.view.charWidth * state.view.charHeight;
  if (untouched == all) return CellLook::kUntouched;
  if (background == all) return CellLook::kBlank;
  // A glyph cell may keep background around the bar, but it must not keep any untouched pixel. A
  // cell the paint only partly covered therefore falls through to kMixed.
  if (untouched == 0 && other > 0) return CellLook::kGlyph;
  return CellLook::kMixed;
}

class TerminalPaint : public testing::Test {
 protected:
  // The colours are set before the font setup and the first pump, so every paint in these tests
  // uses them.
  TerminalPaint() : window_(900, 900) {
    state().foregroundColor = kText;
    state().backgroundColor = kBackground;
    setupTerminalFont(hwnd());
    window_.pump();
  }
  HWND hwnd() const { return window_.hwnd(); }
  AppState& state() const { return window_.state(); }

  // Covers the client area with a colour the terminal never paints.
  void paintOverEverything() {
    HDC dc = GetDC(hwnd());
    RECT client;
    GetClientRect(hwnd(), &client);
    HBRUSH brush = CreateSolidBrush(kUntouched);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    ReleaseDC(hwnd(), dc);
  }

  // Compares names rather than enum values, so the failure message names both looks.
  void expectLook(int clientRow, int clientColumn, CellLook expected) {
    HDC dc = GetDC(hwnd());
    const CellLook look = cellLook(dc, state(), clientRow, clientColumn);
    ReleaseDC(hwnd(), dc);
    EXPECT_EQ(lookName(look), std::string(lookName(expected)))
        << "client cell row " << clientRow << ", column " << clientColumn;
  }

  TerminalWindow window_;
};

TEST_F(TerminalPaint, DrawsTheCellsOfTheUpdateRegionOnly) {
  ASSERT_GT(state().view.charWidth, 0);
  ASSERT_GT(state().view.charHeight, 0);
  // Glyphs everywhere, except three blank cells inside the region that is
  // repainted: rows 3..4, columns 5..7.
  std::memset(state().terminal.screen, kGlyph, (kScreenRows - 1) * kScreenColumns);
  state().terminal.screen[3 * kScreenColumns + 7] = ' ';
  state().terminal.screen[4 * kScreenColumns + 5] = ' ';
  state().terminal.screen[4 * kScreenColumns + 6] = ' ';
  paintOverEverything();

  const int w = state().view.charWidth, h = state().view.charHeight;
  // RECT right and bottom are exclusive, so this covers rows 3..4 and columns 5..7, six cells.
  // (3,5), (3,6) and (4,7) keep their glyphs, and the other three are blank.
  const RECT region = {5 * w, 3 * h, 8 * w, 5 * h};
  // No erase is requested, so the region's pixels come from the paint handler. UpdateWindow then
  // paints at once, before the probe.
  InvalidateRect(hwnd(), &region, FALSE);
  UpdateWindow(hwnd());

  HDC probe = GetDC(hwnd());
  // GetPixel returns CLR_INVALID when the pixel cannot be read, and then no cell can be judged.
  const bool readable = GetPixel(probe, 0, 0) != CLR_INVALID;
  ReleaseDC(hwnd(), probe);
  if (!readable) GTEST_SKIP() << "this Wine cannot read back window pixels";

  // Checks the region plus a one-cell ring around it, 4 rows by 5 columns. The ring must stay
  // untouched, which shows the paint keeps to the update region.
  for (int row = 2; row <= 5; ++row) {
    for (int column = 4; column <= 8; ++column) {
      const bool inside = row >= 3 && row <= 4 && column >= 5 && column <= 7;
      const bool blank = state().terminal.screen[row * kScreenColumns + column] == ' ';
      expectLook(row, column,
                 !inside ? CellLook::kUntouched
                 : blank ? CellLook::kBlank
                         : CellLook::kGlyph);
    }
  }
}

TEST_F(TerminalPaint, ViewOffsetShiftsTheCellsAndNothingBeyondTheScreenIsPainted) {
  // sizeof covers the whole array, the last row included, so every painted cell is blank except
  // one.
  std::memset(state().terminal.screen, ' ', sizeof state().terminal.screen);
  state().terminal.screen[1 * kScreenColumns + 2] = kGlyph;
  // The offsets are in pixels: two cells right and one row down. Screen cell (1,2) therefore lands
  // on client cell (0,0), and client column c shows screen column c + 2.
  state().view.scrollX = 2 * state().view.charWidth;
  state().view.scrollY = 1 * state().view.charHeight;
  paintOverEverything();
  InvalidateRect(hwnd(), nullptr, FALSE);
  UpdateWindow(hwnd());

  HDC probe = GetDC(hwnd());
  const bool readable = GetPixel(probe, 0, 0) != CLR_INVALID;
  ReleaseDC(hwnd(), probe);
  if (!readable) GTEST_SKIP() << "this Wine cannot read back window pixels";

  expectLook(0, 0, CellLook::kGlyph);  // screen row 1, column 2
  expectLook(0, 1, CellLook::kBlank);
  expectLook(1, 0, CellLook::kBlank);
  // The view's last screen column is client column 77; the screen's last
  // row is client row 38. Past them the window keeps what it had.
  expectLook(0, 77, CellLook::kBlank);
  expectLook(0, 78, CellLook::kUntouched);
  expectLook(38, 0, CellLook::kBlank);
  expectLook(39, 0, CellLook::kUntouched);
}

TEST(TerminalFont, CellSizeComesFromTheFontAndTheWindowSizeIsSent) {
  TerminalWindow window(560, 640);
  AppState& state = window.state();
  LOGFONTA& font = state.terminalLogFont;
  // Zeroing first leaves only height, pitch and face set, so the font and its metrics depend on
  // just these fields.
  font = LOGFONTA{};
  font.lfHeight = 22;
  font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  std::strcpy(font.lfFaceName, "Courier New");
  setupTerminalFont(window.hwnd());
  // The first handle is kept so that, after the second setup, the test can check it no longer
  // names a GDI object.
  HFONT first = state.terminalFont;
  ASSERT_NE(first, nullptr);

  // Only sizes computed by the second setup are recorded from here on.
  window.clearSizes();
  font.lfHeight = 30;
  setupTerminalFont(window.hwnd());
  EXPECT_EQ(GetObjectType(first), 0u) << "the replaced font is deleted";
  ASSERT_NE(state.terminalFont, nullptr);

  HDC dc = GetDC(window.hwnd());
  // Measures an identical font independently. The cell is tmAveCharWidth wide and tmHeight +
  // tmExternalLeading high.
  HFONT measured = CreateFontIndirectA(&font);
  HGDIOBJ previous = SelectObject(dc, measured);
  TEXTMETRICA metrics;
  ASSERT_TRUE(GetTextMetricsA(dc, &metrics));
  SelectObject(dc, previous);
  DeleteObject(measured);
  ReleaseDC(window.hwnd(), dc);
  EXPECT_EQ(state.view.charWidth, metrics.tmAveCharWidth);
  EXPECT_EQ(state.view.charHeight, metrics.tmHeight + metrics.tmExternalLeading);

  // The first size computation gets the window's outer size.
  RECT outer;
  GetWindowRect(window.hwnd(), &outer);
  ASSERT_FALSE(window.sizes().empty());
  EXPECT_EQ(window.sizes().front().cx, outer.right - outer.left);
  EXPECT_EQ(window.sizes().front().cy, outer.bottom - outer.top);
}

// The scroll bars after the window takes each outer size in turn: whatever
// bars came or went on the way, the ranges fit the true client area.
struct SizeStep {
  const char* name;
  int width;
  int height;
};

// The steps run in order on one window, and each starts with the bars the step before left. The
// named transitions therefore depend on this order.
const SizeStep kSizeSteps[] = {
    {"large_nothing_to_scroll", 1000, 1000},    {"narrow_horizontal_bar", 300, 1000},
    {"short_too_both_bars", 300, 300},          {"tall_again_vertical_bar_goes", 300, 1000},
    {"wide_and_short_vertical_bar", 1000, 300}, {"large_again", 1000, 1000},
};

TEST(TerminalSize, ScrollRangesFitTheClientArea) {
  TerminalWindow window(560, 640);
  AppState& state = window.state();
  setupTerminalFont(window.hwnd());
  window.pump();
  ASSERT_GT(state.view.charWidth, 0);
  for (const SizeStep& step : kSizeSteps) {
    SCOPED_TRACE(step.name);
    // Only the outer size changes; the zero position and the z-order are ignored.
    SetWindowPos(window.hwnd(), nullptr, 0, 0, step.width, step.height, SWP_NOMOVE | SWP_NOZORDER);
    window.pump();
    RECT client;
    GetClientRect(window.hwnd(), &client);
    EXPECT_EQ(state.view.clientWidth, client.right);
    EXPECT_EQ(state.view.clientHeight, client.bottom);
    // With charWidth 9 and a screen 720 pixels wide, a 280-pixel client gives 440 and a 980-pixel
    // client gives 0.
    EXPECT_EQ(state.view.scrollMaxX,
              std::max<long>(0, state.view.charWidth * kScreenColumns - client.right));
    EXPECT_EQ(state.view.scrollMaxY,
              std::max<long>(0, state.view.charHeight * kScreenRows - client.bottom));
    // Preset to -1 so that a range that was never filled in fails the checks.
    int low = -1, high = -1;
    GetScrollRange(window.hwnd(), SB_HORZ, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, state.view.scrollMaxX);
    GetScrollRange(window.hwnd(), SB_VERT, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, state.view.scrollMaxY);
  }
}

TEST(TerminalSize, EnlargingPullsTheViewBack) {
  TerminalWindow window(300, 300);
  AppState& state = window.state();
  setupTerminalFont(window.hwnd());
  window.pump();
  // SB_BOTTOM and SB_RIGHT jump straight to each axis's maximum.
  SendMessageA(window.hwnd(), WM_VSCROLL, SB_BOTTOM, 0);
  SendMessageA(window.hwnd(), WM_HSCROLL, SB_RIGHT, 0);
  // At 300 by 300 there must be something to scroll, or the pull-back checked below would prove
  // nothing.
  ASSERT_GT(state.view.scrollMaxY, 0);
  EXPECT_EQ(state.view.scrollY, state.view.scrollMaxY);
  EXPECT_EQ(state.view.scrollX, state.view.scrollMaxX);
  EXPECT_EQ(GetScrollPos(window.hwnd(), SB_VERT), state.view.scrollY);

  // The thumb's track position 0 sits in the high word. The view must stay at the bottom, because
  // only a finished drag moves it.
  SendMessageA(window.hwnd(), WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), 0);
  EXPECT_EQ(state.view.scrollY, state.view.scrollMaxY)
      << "dragging the thumb does not move the view";

  // At 1000 by 1000 nothing is left to scroll, so both offsets and the bar position must clamp to
  // 0.
  SetWindowPos(window.hwnd(), nullptr, 0, 0, 1000, 1000, SWP_NOMOVE | SWP_NOZORDER);
  window.pump();
  EXPECT_EQ(state.view.scrollMaxY, 0);
  EXPECT_EQ(state.view.scrollY, 0);
  EXPECT_EQ(state.view.scrollX, 0);
  EXPECT_EQ(GetScrollPos(window.hwnd(), SB_VERT), 0);
}

TEST(TerminalCaret, OnlyWhileConnectedAndPlacedByMovesAndPaint) {
  TerminalWindow window(900, 900);
  AppState& state = window.state();
  setupTerminalFont(window.hwnd());
  const int w = state.view.charWidth, h = state.view.charHeight;

  // With port.connected false, the call must leave the caret hidden.
  showTerminalCaret(window.hwnd());
  EXPECT_FALSE(state.caretShown) << "no caret while unconnected";

  state.port.connected = true;
  showTerminalCaret(window.hwnd());
  EXPECT_TRUE(state.caretShown);
  POINT caret = {-1, -1};
  GetCaretPos(&caret);
  EXPECT_EQ(caret.x, 0);
  EXPECT_EQ(caret.y, 0);

  // a and b fill row 0, and CR LF goes to row 1, column 0. c and d bring the cursor to column 2,
  // and the backspace to column 1, hence (1w, 1h).
  terminalWrite(window.hwnd(), "ab\r\ncd\b", 7);  // the backspace places it
  GetCaretPos(&caret);
  EXPECT_EQ(caret.x, 1 * w);
  EXPECT_EQ(caret.y, 1 * h);

  // x and y take columns 1 and 2, and the cursor moves to column 3. The caret follows only once a
  // pumped paint runs.
  terminalWrite(window.hwnd(), "xy", 2);  // glyphs leave it to the paint
  GetCaretPos(&caret);
  EXPECT_EQ(caret.x, 1 * w);
  window.pump();
  GetCaretPos(&caret);
  EXPECT_EQ(caret.x, 3 * w);
  EXPECT_EQ(caret.y, 1 * h);

  hideTerminalCaret(window.hwnd());
  EXPECT_FALSE(state.caretShown);
  state.port.connected = false;
}

// connected and localEcho are the inputs. echoed is the expected outcome: a 'k' in cell 0 and the
// cursor at column 1.
struct TypingCase {
  const char* name;
  bool connected;
  bool localEcho;
  bool echoed;
};

const TypingCase kTypingCases[] = {
    {"unconnected_drops_even_with_echo", false, true, false},
    {"connected_without_echo", true, false, false},
    {"connected_with_echo", true, true, true},
};

class TerminalTyping : public testing::TestWithParam<TypingCase> {};

TEST_P(TerminalTyping, EchoesOnlyWhenConnectedWithLocalEcho) {
  const TypingCase& c = GetParam();
  TerminalWindow window(900, 900);
  AppState& state = window.state();
  state.port.connected = c.connected;  // no port is open: the write itself sends nothing
  state.options.localEcho = c.localEcho;
  // One key typed, as the window's key handling would pass it.
  sendTypedKey(window.hwnd(), 'k');
  EXPECT_EQ(state.terminal.screen[0], c.echoed ? 'k' : ' ');
  EXPECT_EQ(state.terminal.cursorColumn, c.echoed ? 1 : 0);
  state.port.connected = false;
}

// Each case's name becomes the test name, so it must hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Keys, TerminalTyping, testing::ValuesIn(kTypingCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
