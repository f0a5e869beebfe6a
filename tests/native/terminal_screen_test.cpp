// The terminal screen without a window: what bytes do to the cells and the
// cursor, what they ask of the window, and the arithmetic of painting,
// fitting the view and scroll-bar requests.
#include "state/terminal_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Writes the whole string in one call into a fresh effects record, so the returned counts and runs
// belong to this write alone.
ScreenWriteEffects write(TerminalScreen& screen, const std::string& bytes) {
  ScreenWriteEffects effects;
  writeScreenBytes(screen, bytes.data(), static_cast<int>(bytes.size()), effects);
  return effects;
}

// Reads the screen as one row-major byte array: row r starts at r * kScreenColumns, so row 2
// begins at byte 160. The copy takes exactly one row, embedded zero bytes included.
std::string rowOf(const TerminalScreen& screen, int row) {
  return std::string(screen.screen + row * kScreenColumns, kScreenColumns);
}

// Fills text out with spaces to a full row, which is how untouched cells read; text already 80
// long comes back unchanged.
std::string padded(std::string text) {
  text.resize(kScreenColumns, ' ');
  return text;
}

// Digits 0 to 9 repeated, so each cell's glyph is its column modulo 10 (column 79 holds '9'); a
// byte that lands in the wrong column shows up in the compared row.
const std::string kEighty = [] {
  std::string text;
  for (int i = 0; i < kScreenColumns; ++i) text += static_cast<char>('0' + i % 10);
  return text;
}();
const std::string kBlank = padded("");

// Each case is one byte sequence written to a fresh screen with both mode flags set. rows lists
// only the rows that are checked. scrolls and beeps are the counts that write reports.
struct WriteCase {
  const char* name;
  bool autoWrap;
  bool newLine;
  std::string input;
  TerminalCursor cursor;                          // where the cursor ends
  std::vector<std::pair<int, std::string>> rows;  // whole rows as they must read
  int scrolls;
  int beeps;
};
// Lets googletest print a failing parameter by its case name instead of dumping its bytes.
void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }

// Repeats a string, so LF * 38 is 38 line feeds; a count of zero or less gives an empty string.
std::string operator*(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

const std::string LF = "\n";

// Together the cases fix the rules. Rows 0 to 38 hold the cursor: a line feed on row 38 scrolls
// instead of moving down, and row 39 stays blank. A line feed keeps the column and a carriage
// return goes to column 0. With newLine, both a carriage return and a wrap also move down a row.
// Without autoWrap the cursor stays on column 79 and the next glyph overwrites that cell.
const WriteCase kWriteCases[] = {
    {"eighty_bytes_wrap", true, false, kEighty, {1, 0}, {{0, kEighty}, {1, kBlank}}, 0, 0},
    {"eighty_bytes_no_wrap", false, false, kEighty, {0, 79}, {{0, kEighty}, {1, kBlank}}, 0, 0},
    {"eighty_first_replaces_eightieth_without_wrap",
     false,
     false,
     kEighty + "Z",
     {0, 79},
     {{0, kEighty.substr(0, 79) + "Z"}, {1, kBlank}},
     0,
     0},
    {"eighty_first_starts_next_row_with_wrap",
     true,
     false,
     kEighty + "Z",
     {1, 1},
     {{0, kEighty}, {1, padded("Z")}},
     0,
     0},
    {"wrap_with_new_line_advances_two_rows",
     true,
     true,
     kEighty + "Z",
     {2, 1},
     {{0, kEighty}, {1, kBlank}, {2, padded("Z")}},
     0,
     0},
    {"thirty_eight_line_feeds_reach_row_38",
     true,
     false,
     "top" + LF * 38,
     {38, 3},
     {{0, padded("top")}, {39, kBlank}},
     0,
     0},
    {"thirty_ninth_line_feed_scrolls_once",
     true,
     false,
     "top" + LF * 39,
     {38, 3},
     {{0, kBlank}, {38, kBlank}, {39, kBlank}},
     1,
     0},
    {"scroll_moves_rows_up",
     true,
     false,
     "r0\r\nr1" + LF * 38 + "end",
     {38, 5},
     {{0, padded("r1")}, {38, padded("  end")}, {39, kBlank}},
     1,
     0},
    {"wrap_on_row_38_scrolls",
     true,
     false,
     LF * 38 + kEighty,
     {38, 0},
     {{37, kEighty}, {38, kBlank}, {39, kBlank}},
     1,
     0},
    {"wrap_with_new_line_on_row_38_scrolls_twice",
     true,
     true,
     LF * 38 + kEighty,
     {38, 0},
     {{36, kEighty}, {37, kBlank}, {38, kBlank}, {39, kBlank}},
     2,
     0},
    {"line_feed_keeps_column",
     true,
     false,
     "ab\nc",
     {1, 3},
     {{0, padded("ab")}, {1, padded("  c")}},
     0,
     0},
    {"cr_lf_starts_next_line",
     true,
     false,
     "ab\r\nc",
     {1, 1},
     {{0, padded("ab")}, {1, padded("c")}},
     0,
     0},
    {"cr_alone_returns_on_same_row", true, false, "ab\rc", {0, 1}, {{0, padded("cb")}}, 0, 0},
    {"cr_with_new_line_starts_next_line",
     true,
     true,
     "ab\rc",
     {1, 1},
     {{0, padded("ab")}, {1, padded("c")}},
     0,
     0},
    {"cr_lf_with_new_line_feeds_twice",
     true,
     true,
     "ab\r\nc",
     {2, 1},
     {{0, padded("ab")}, {1, kBlank}, {2, padded("c")}},
     0,
     0},
    {"backspace_at_column_0_does_nothing", true, false, "\b", {0, 0}, {{0, kBlank}}, 0, 0},
    {"backspace_never_erases", true, false, "ab\bc", {0, 2}, {{0, padded("ac")}}, 0, 0},
    // Without a glyph after it: the cell stepped back onto keeps its glyph.
    {"backspace_leaves_the_cell_it_moves_onto",
     true,
     false,
     "ab\b\b",
     {0, 0},
     {{0, padded("ab")}},
     0,
     0},
    {"backspace_does_not_leave_the_row",
     true,
     false,
     "a\r\n\b\bx",
     {1, 1},
     {{0, padded("a")}, {1, padded("x")}},
     0,
     0},
    {"bell_changes_nothing", true, false, "a\a", {0, 1}, {{0, padded("a")}}, 0, 1},
    {"tab_is_one_glyph", true, false, "\tx", {0, 2}, {{0, padded("\tx")}}, 0, 0},
    {"escape_clear_is_four_glyphs",
     true,
     false,
     "ok\x1b[2J",
     {0, 6},
     {{0, padded("ok\x1b[2J")}},
     0,
     0},
    {"other_controls_and_high_bytes_are_glyphs",
     true,
     false,
     std::string("\0\x0b\x0c\x80\xff", 5),
     {0, 5},
     {{0, padded(std::string("\0\x0b\x0c\x80\xff", 5))}},
     0,
     0},
};

class ScreenWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(ScreenWrite, LeavesCellsAndCursor) {
  const WriteCase& c = GetParam();
  TerminalScreen screen;
  screen.autoWrap = c.autoWrap;
  screen.newLine = c.newLine;
  const ScreenWriteEffects effects = write(screen, c.input);
  EXPECT_EQ(screen.cursorRow, c.cursor.row);
  EXPECT_EQ(screen.cursorColumn, c.cursor.column);
  // Only the listed rows are compared; the streamed row number tells which one failed.
  for (const auto& [row, text] : c.rows) EXPECT_EQ(rowOf(screen, row), text) << "row " << row;
  EXPECT_EQ(effects.scrolls, c.scrolls);
  EXPECT_EQ(effects.beeps, c.beeps);
}

// The name lambda names each instance after its case, so case names must stay unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Bytes, ScreenWrite, testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The text uses every control the screen handles, plus 45 line feeds, enough to scroll several
// times. Writing it one byte per call must leave the same cells and cursor, so nothing may hang on
// where one write ends and the next begins.
TEST(ScreenWrite, ChunksMakeNoDifference) {
  const std::string text = "one\r\ntwo\bX\a\tthree\n" + kEighty + "tail\r" + LF * 45 + "end";
  TerminalScreen whole, bytewise;
  write(whole, text);
  for (char byte : text) write(bytewise, std::string(1, byte));
  EXPECT_EQ(0, std::memcmp(whole.screen, bytewise.screen, kScreenBytes));
  EXPECT_EQ(whole.cursorRow, bytewise.cursorRow);
  EXPECT_EQ(whole.cursorColumn, bytewise.cursorColumn);
}

// This relies on autoWrap being on in a default-built screen: without it the cursor would stay on
// column 79 of row 38.
TEST(ScreenWrite, CursorOutsideTheScreenIsBroughtInside) {
  TerminalScreen screen;
  screen.cursorRow = 40;
  screen.cursorColumn = 200;
  write(screen, "x");
  // It went into the last cell of row 38, then the wrap scrolled it up a row.
  EXPECT_EQ(rowOf(screen, 37), std::string(79, ' ') + "x");
  EXPECT_EQ(rowOf(screen, 39), kBlank);
  EXPECT_EQ(screen.cursorRow, 38);
  EXPECT_EQ(screen.cursorColumn, 0);
}

// Which cells a write asks the window to redraw, and where the caret goes.
struct EffectsCase {
  const char* name;
  std::string input;
  std::vector<std::vector<int>> runs;  // {row, first column, count}
  bool placeCaret;
  TerminalCursor caretCell;
};
void PrintTo(const EffectsCase& c, std::ostream* out) { *out << c.name; }

// A run grows only while changed cells sit next to each other on one row. In runs_are_per_row, the
// X rewrites cell 0 inside the first run, so row 0 stays one run of 3. The line feed moves to row
// 1 column 1, the second backspace stops at column 0, and Y starts a run there. The caret goes to
// {1, 0}, where the last move left it, not to where Y left the cursor. Plain glyphs never set
// placeCaret, and a scroll reports no runs at all.
const EffectsCase kEffectsCases[] = {
    {"glyph_redraws_its_cell_only", "a", {{0, 0, 1}}, false, {}},
    {"adjacent_glyphs_make_one_run", "abc", {{0, 0, 3}}, false, {}},
    {"bell_asks_nothing_of_the_screen", "\a", {}, false, {}},
    {"backspace_places_caret", "ab\b", {{0, 0, 2}}, true, {0, 1}},
    {"caret_goes_where_the_last_move_left_it", "ab\r\ncd", {{0, 0, 2}, {1, 0, 2}}, true, {1, 0}},
    {"line_feed_keeps_caret_column", "ab\n", {{0, 0, 2}}, true, {1, 2}},
    {"runs_are_per_row", "abc\rX\n\b\bY", {{0, 0, 3}, {1, 0, 1}}, true, {1, 0}},
    {"scroll_redraws_everything_instead", std::string(39, '\n') + "z", {}, true, {38, 0}},
};

class ScreenEffects : public testing::TestWithParam<EffectsCase> {};

TEST_P(ScreenEffects, NamesCellsAndCaret) {
  const EffectsCase& c = GetParam();
  TerminalScreen screen;
  const ScreenWriteEffects effects = write(screen, c.input);
  std::vector<std::vector<int>> runs;
  // Runs are collected in the order the callback gives them, so the comparison checks their order
  // as well as their values.
  forEachChangedRun(effects, [&](int row, int first, int count) {
    runs.push_back({row, first, count});
  });
  EXPECT_EQ(runs, c.runs);
  EXPECT_EQ(effects.placeCaret, c.placeCaret);
  // Cases that expect no caret move leave caretCell unchecked.
  if (c.placeCaret) {
    EXPECT_EQ(effects.caretCell.row, c.caretCell.row);
    EXPECT_EQ(effects.caretCell.column, c.caretCell.column);
  }
}

INSTANTIATE_TEST_SUITE_P(Bytes, ScreenEffects, testing::ValuesIn(kEffectsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TerminalView, CellsAreOffsetByTheView) {
  // The expectations read the four fields as cell width 8, cell height 16, then the view's
  // horizontal and vertical offsets 4 and 32. A cell's pixel position is its index times the cell
  // size minus the offset, so row 1 lies at y = -16, above the client area.
  const TerminalView geometry{8, 16, 4, 32};
  const PixelRect run = cellRunRect(geometry, 3, 2, 5);
  EXPECT_EQ(run.left, 2 * 8 - 4);
  EXPECT_EQ(run.top, 3 * 16 - 32);
  EXPECT_EQ(run.right, 2 * 8 - 4 + 5 * 8);
  EXPECT_EQ(run.bottom, 3 * 16 - 32 + 16);
  const PixelPoint caret = cellOrigin(geometry, {1, 79});
  EXPECT_EQ(caret.x, 79 * 8 - 4);
  EXPECT_EQ(caret.y, 16 - 32);
}

struct PaintCase {
  const char* name;
  PixelRect update;
  TerminalView geometry;
  PaintSpan span;  // what is drawn
};
void PrintTo(const PaintCase& c, std::ostream* out) { *out << c.name; }

// A rectangle's cells follow from its edges: first = start / size and last = (end - 1) / size,
// then both are clamped to the screen. In partial_cells_are_drawn_whole, rows run from 5 / 16 = 0
// to 20 / 16 = 1 and columns from 3 / 8 = 0 to 12 / 8 = 1, giving 2 columns. A rectangle with no
// width, or a zero cell size, gives lastRow -1 and draws no rows.
const PaintCase kPaintCases[] = {
    {"whole_screen", {0, 0, 640, 640}, {8, 16, 0, 0}, {0, 39, 0, 80}},
    {"one_cell", {16, 32, 24, 48}, {8, 16, 0, 0}, {2, 2, 2, 1}},
    {"partial_cells_are_drawn_whole", {3, 5, 13, 21}, {8, 16, 0, 0}, {0, 1, 0, 2}},
    {"view_offset_moves_the_cells", {0, 0, 8, 16}, {8, 16, 8, 16}, {1, 1, 1, 1}},
    {"larger_than_the_screen_is_limited", {0, 0, 2000, 2000}, {8, 16, 0, 0}, {0, 39, 0, 80}},
    {"right_of_column_79_clamps_to_it", {700, 0, 720, 16}, {8, 16, 0, 0}, {0, 0, 79, 1}},
    {"below_row_39_clamps_to_it", {0, 700, 8, 720}, {8, 16, 0, 0}, {39, 39, 0, 1}},
    {"beyond_both_clamps_to_the_corner", {900, 900, 950, 950}, {8, 16, 0, 0}, {39, 39, 79, 1}},
    {"empty_rectangle_draws_nothing", {8, 0, 8, 16}, {8, 16, 0, 0}, {0, -1, 1, 0}},
    {"no_cell_size_draws_nothing", {0, 0, 640, 640}, {0, 0, 0, 0}, {0, -1, 0, 0}},
};

class Painting : public testing::TestWithParam<PaintCase> {};

TEST_P(Painting, DrawsCellsOfTheUpdateRectangle) {
  const PaintCase& c = GetParam();
  // Each field is compared on its own so a failure names the field that differs.
  const PaintSpan span = paintSpanFor(c.update, c.geometry);
  EXPECT_EQ(span.firstRow, c.span.firstRow);
  EXPECT_EQ(span.lastRow, c.span.lastRow);
  EXPECT_EQ(span.firstColumn, c.span.firstColumn);
  EXPECT_EQ(span.columnCount, c.span.columnCount);
  // Whatever the rectangle, the bytes drawn lie inside the screen.
  if (span.lastRow >= span.firstRow) {
    EXPECT_GE(span.firstRow, 0);
    EXPECT_LE(span.lastRow, kScreenRows - 1);
    EXPECT_GE(span.firstColumn, 0);
    EXPECT_LE(span.firstColumn + span.columnCount, kScreenColumns);
  }
}

INSTANTIATE_TEST_SUITE_P(UpdateRectangles, Painting, testing::ValuesIn(kPaintCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Fitting the view to the client area: charWidth 8 and charHeight 16 make a
// screen of 640 x 640 pixels.
struct FitCase {
  const char* name;
  int32_t clientSize;
  int32_t position;
  AxisFit fit;
};
void PrintTo(const FitCase& c, std::ostream* out) { *out << c.name; }

// The screen is 640 pixels high, so maximum = 640 - clientSize, never below 0. The position is
// clamped to that maximum, and shift is the new position minus the old. For example, a client of
// 500 gives a maximum of 140, pulls 340 back to 140, and makes a shift of -200.
const FitCase kFitCases[] = {
    {"client_larger_than_screen", 800, 0, {0, 0, 0}},
    {"client_exactly_the_screen", 640, 0, {0, 0, 0}},
    {"smaller_client_keeps_position", 300, 100, {340, 100, 0}},
    {"shrunk_and_scrolled_to_the_end", 300, 340, {340, 340, 0}},
    {"enlarged_after_scrolling_pulls_back", 500, 340, {140, 140, -200}},
    {"enlarged_beyond_the_screen_returns_to_zero", 700, 340, {0, 0, -340}},
};

class ViewFit : public testing::TestWithParam<FitCase> {};

TEST_P(ViewFit, RangeAndPosition) {
  const FitCase& c = GetParam();
  // The arguments are the cell height 16 and the 40 rows of the vertical axis.
  const AxisFit fit = fitScrollAxis(16, kScreenRows, c.clientSize, c.position);
  EXPECT_EQ(fit.maximum, c.fit.maximum);
  EXPECT_EQ(fit.position, c.fit.position);
  EXPECT_EQ(fit.shift, c.fit.shift);
}

INSTANTIATE_TEST_SUITE_P(ClientSizes, ViewFit, testing::ValuesIn(kFitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ViewFit, WidthUsesTheEightyColumns) {
  // 80 columns of 8 pixels make 640, so a 600-pixel client can scroll 40 pixels.
  EXPECT_EQ(fitScrollAxis(8, kScreenColumns, 600, 0).maximum, 40);
}

// Scroll-bar requests on an axis at position 100 of 340, line 16, page 300.
struct ScrollCase {
  const char* name;
  unsigned code;
  unsigned thumb;
  int32_t position;
  int32_t change;
};
void PrintTo(const ScrollCase& c, std::ostream* out) { *out << c.name; }

// Each change is a target clamped to 0 through 340, minus the position 100. A page back aims at
// -200 and stops at 0, giving -100. A thumb at 400 stops at 340, giving 240. Tracking,
// end-of-scroll and unknown codes leave the position as it is.
const ScrollCase kScrollCases[] = {
    {"line_back", kScrollLineBack, 0, 100, -16},
    {"line_on", kScrollLineOn, 0, 100, 16},
    {"line_back_at_start_stays", kScrollLineBack, 0, 0, 0},
    {"line_on_at_end_stays", kScrollLineOn, 0, 340, 0},
    {"page_back_clamped_to_start", kScrollPageBack, 0, 100, -100},
    {"page_on_clamped_to_end", kScrollPageOn, 0, 100, 240},
    {"page_on_whole_page", kScrollPageOn, 0, 0, 300},
    {"thumb_position", kScrollThumbPosition, 200, 100, 100},
    {"thumb_position_clamped", kScrollThumbPosition, 400, 100, 240},
    {"to_start", kScrollToStart, 0, 100, -100},
    {"to_end", kScrollToEnd, 0, 100, 240},
    {"thumb_tracking_ignored", kScrollThumbTrack, 200, 100, 0},
    {"end_of_scroll_ignored", kScrollEnd, 0, 100, 0},
    {"unknown_code_ignored", 9, 0, 100, 0},
};

class ScrollRequest : public testing::TestWithParam<ScrollCase> {};

TEST_P(ScrollRequest, ChangeIsClamped) {
  const ScrollCase& c = GetParam();
  // The braced value holds position, maximum, line and page, in the order the struct's comment
  // gives them; the result is a change, not a new position.
  EXPECT_EQ(scrollRequestChange(c.code, c.thumb, {c.position, 340, 16, 300}), c.change);
}

INSTANTIATE_TEST_SUITE_P(Codes, ScrollRequest, testing::ValuesIn(kScrollCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
