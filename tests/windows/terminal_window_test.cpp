// The terminal in a real window under Wine: painting an update region, the
// font and its cell size, the scroll bars fitted to the client area, the
// caret, and typed characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "serial/serial_io.h"
#include "terminal_test_window.h"

namespace {

constexpr COLORREF kText = RGB(0, 0, 255);
constexpr COLORREF kBackground = RGB(255, 255, 0);
constexpr COLORREF kUntouched = RGB(255, 0, 0);  // painted by the test before the terminal paints
// A glyph that stays inside its cell: smoothed edges of wider ones reach
// into the next cell.
constexpr char kGlyph = '|';

// What the pixels of one client-area cell show.
enum class CellLook { kUntouched, kBlank, kGlyph, kMixed };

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

CellLook cellLook(HDC dc, const AppState& state, int clientRow, int clientColumn) {
  int untouched = 0, background = 0, other = 0;
  for (int y = 0; y < state.charHeight; ++y) {
    for (int x = 0; x < state.charWidth; ++x) {
      const COLORREF pixel =
          GetPixel(dc, clientColumn * state.charWidth + x, clientRow * state.charHeight + y);
      if (pixel == kUntouched)
        ++untouched;
      else if (pixel == kBackground)
        ++background;
      else
        ++other;
    }
  }
  const int all = state.charWidth * state.charHeight;
  if (untouched == all) return CellLook::kUntouched;
  if (background == all) return CellLook::kBlank;
  if (untouched == 0 && other > 0) return CellLook::kGlyph;
  return CellLook::kMixed;
}

class TerminalPaint : public testing::Test {
 protected:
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
  ASSERT_GT(state().charWidth, 0);
  ASSERT_GT(state().charHeight, 0);
  // Glyphs everywhere, except three blank cells inside the region that is
  // repainted: rows 3..4, columns 5..7.
  std::memset(state().screen, kGlyph, (kTerminalRows - 1) * kTerminalColumns);
  state().screen[3 * kTerminalColumns + 7] = ' ';
  state().screen[4 * kTerminalColumns + 5] = ' ';
  state().screen[4 * kTerminalColumns + 6] = ' ';
  paintOverEverything();

  const int w = state().charWidth, h = state().charHeight;
  const RECT region = {5 * w, 3 * h, 8 * w, 5 * h};
  InvalidateRect(hwnd(), &region, FALSE);
  UpdateWindow(hwnd());

  HDC probe = GetDC(hwnd());
  const bool readable = GetPixel(probe, 0, 0) != CLR_INVALID;
  ReleaseDC(hwnd(), probe);
  if (!readable) GTEST_SKIP() << "this Wine cannot read back window pixels";

  for (int row = 2; row <= 5; ++row) {
    for (int column = 4; column <= 8; ++column) {
      const bool inside = row >= 3 && row <= 4 && column >= 5 && column <= 7;
      const bool blank = state().screen[row * kTerminalColumns + column] == ' ';
      expectLook(row, column,
                 !inside ? CellLook::kUntouched
                 : blank ? CellLook::kBlank
                         : CellLook::kGlyph);
    }
  }
}

TEST_F(TerminalPaint, ViewOffsetShiftsTheCellsAndNothingBeyondTheScreenIsPainted) {
  std::memset(state().screen, ' ', sizeof state().screen);
  state().screen[1 * kTerminalColumns + 2] = kGlyph;
  state().scrollX = 2 * state().charWidth;
  state().scrollY = 1 * state().charHeight;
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
  font = LOGFONTA{};
  font.lfHeight = 22;
  font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  std::strcpy(font.lfFaceName, "Courier New");
  setupTerminalFont(window.hwnd());
  HFONT first = state.terminalFont;
  ASSERT_NE(first, nullptr);

  window.clearSizes();
  font.lfHeight = 30;
  setupTerminalFont(window.hwnd());
  EXPECT_EQ(GetObjectType(first), 0u) << "the replaced font is deleted";
  ASSERT_NE(state.terminalFont, nullptr);

  HDC dc = GetDC(window.hwnd());
  HFONT measured = CreateFontIndirectA(&font);
  HGDIOBJ previous = SelectObject(dc, measured);
  TEXTMETRICA metrics;
  ASSERT_TRUE(GetTextMetricsA(dc, &metrics));
  SelectObject(dc, previous);
  DeleteObject(measured);
  ReleaseDC(window.hwnd(), dc);
  EXPECT_EQ(state.charWidth, metrics.tmAveCharWidth);
  EXPECT_EQ(state.charHeight, metrics.tmHeight + metrics.tmExternalLeading);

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
  ASSERT_GT(state.charWidth, 0);
  for (const SizeStep& step : kSizeSteps) {
    SCOPED_TRACE(step.name);
    SetWindowPos(window.hwnd(), nullptr, 0, 0, step.width, step.height, SWP_NOMOVE | SWP_NOZORDER);
    window.pump();
    RECT client;
    GetClientRect(window.hwnd(), &client);
    EXPECT_EQ(state.clientWidth, client.right);
    EXPECT_EQ(state.clientHeight, client.bottom);
    EXPECT_EQ(state.scrollMaxX,
              std::max<long>(0, state.charWidth * kTerminalColumns - client.right));
    EXPECT_EQ(state.scrollMaxY,
              std::max<long>(0, state.charHeight * kTerminalRows - client.bottom));
    int low = -1, high = -1;
    GetScrollRange(window.hwnd(), SB_HORZ, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, state.scrollMaxX);
    GetScrollRange(window.hwnd(), SB_VERT, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, state.scrollMaxY);
  }
}

TEST(TerminalSize, EnlargingPullsTheViewBack) {
  TerminalWindow window(300, 300);
  AppState& state = window.state();
  setupTerminalFont(window.hwnd());
  window.pump();
  SendMessageA(window.hwnd(), WM_VSCROLL, SB_BOTTOM, 0);
  SendMessageA(window.hwnd(), WM_HSCROLL, SB_RIGHT, 0);
  ASSERT_GT(state.scrollMaxY, 0);
  EXPECT_EQ(state.scrollY, state.scrollMaxY);
  EXPECT_EQ(state.scrollX, state.scrollMaxX);
  EXPECT_EQ(GetScrollPos(window.hwnd(), SB_VERT), state.scrollY);

  SendMessageA(window.hwnd(), WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), 0);
  EXPECT_EQ(state.scrollY, state.scrollMaxY) << "dragging the thumb does not move the view";

  SetWindowPos(window.hwnd(), nullptr, 0, 0, 1000, 1000, SWP_NOMOVE | SWP_NOZORDER);
  window.pump();
  EXPECT_EQ(state.scrollMaxY, 0);
  EXPECT_EQ(state.scrollY, 0);
  EXPECT_EQ(state.scrollX, 0);
  EXPECT_EQ(GetScrollPos(window.hwnd(), SB_VERT), 0);
}

TEST(TerminalCaret, OnlyWhileConnectedAndPlacedByMovesAndPaint) {
  TerminalWindow window(900, 900);
  AppState& state = window.state();
  setupTerminalFont(window.hwnd());
  const int w = state.charWidth, h = state.charHeight;

  showTerminalCaret(window.hwnd());
  EXPECT_FALSE(state.caretShown) << "no caret while unconnected";

  state.connected = true;
  showTerminalCaret(window.hwnd());
  EXPECT_TRUE(state.caretShown);
  POINT caret = {-1, -1};
  GetCaretPos(&caret);
  EXPECT_EQ(caret.x, 0);
  EXPECT_EQ(caret.y, 0);

  terminalWrite(window.hwnd(), "ab\r\ncd\b", 7);  // the backspace places it
  GetCaretPos(&caret);
  EXPECT_EQ(caret.x, 1 * w);
  EXPECT_EQ(caret.y, 1 * h);

  terminalWrite(window.hwnd(), "xy", 2);  // glyphs leave it to the paint
  GetCaretPos(&caret);
  EXPECT_EQ(caret.x, 1 * w);
  window.pump();
  GetCaretPos(&caret);
  EXPECT_EQ(caret.x, 3 * w);
  EXPECT_EQ(caret.y, 1 * h);

  hideTerminalCaret(window.hwnd());
  EXPECT_FALSE(state.caretShown);
  state.connected = false;
}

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
  state.connected = c.connected;  // no port is open: the write itself sends nothing
  state.localEcho = c.localEcho;
  sendTypedKey(window.hwnd(), 'k');
  EXPECT_EQ(state.screen[0], c.echoed ? 'k' : ' ');
  EXPECT_EQ(state.cursorColumn, c.echoed ? 1 : 0);
  state.connected = false;
}

INSTANTIATE_TEST_SUITE_P(Keys, TerminalTyping, testing::ValuesIn(kTypingCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
