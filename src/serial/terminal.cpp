// The terminal's Win32 side: carries out what a write of the screen asks for
// (redraw of changed cells or of everything, beeps, the caret), paints the
// screen with the terminal font, fits the scroll bars to the client area,
// and follows scroll-bar requests. The screen and view records and their
// logic are in state/terminal_screen.cpp.
//
// Two threads write to the terminal: the window thread and the serial reader
// thread. The record's terminalLock serialises the writes and the paint's
// copy of the screen. Under it the window thread does nothing that waits for
// the reader thread, and the reader thread nothing that waits for the window
// thread (InvalidateRect only marks the window; the window thread paints when
// it is free), so disconnect can wait for the reader thread at any time.
#include "serial/terminal.h"

#include <cstring>
#include <mutex>

#include "state/app_state.h"
#include "state/terminal_screen.h"

static_assert(kScrollLineBack == SB_LINEUP && kScrollLineOn == SB_LINEDOWN &&
                  kScrollPageBack == SB_PAGEUP && kScrollPageOn == SB_PAGEDOWN &&
                  kScrollThumbPosition == SB_THUMBPOSITION && kScrollThumbTrack == SB_THUMBTRACK &&
                  kScrollToStart == SB_TOP && kScrollToEnd == SB_BOTTOM &&
                  kScrollEnd == SB_ENDSCROLL,
              "scroll request codes as the platform numbers them");

namespace {

using TerminalLock = std::lock_guard<std::mutex>;

RECT toRect(const PixelRect& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

// The caret belongs to the thread that owns the window; calls from any other
// thread would do nothing.
bool onWindowThread(HWND window) {
  return GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
}

bool caretPlaceable(HWND window, const AppState& state) {
  return onWindowThread(window) && state.port.connected && state.caretShown;
}

// Counts size computations on this thread, so that one can tell whether
// setting a scroll range ran a nested one (a bar appearing or disappearing
// changes the client size, and the platform sends WM_SIZE at once).
thread_local unsigned resizeCount = 0;

}  // namespace

void terminalWrite(HWND window, const char* text, int count) {
  AppState* state = appStateOf(window);
  if (state == nullptr || text == nullptr || count <= 0) return;
  ScreenWriteEffects effects;
  PixelPoint caret;
  {
    TerminalLock lock(state->terminalLock);
    writeScreenBytes(state->terminal, text, count, effects);
    // Invalidated under the lock, so a cell's rectangle always matches the
    // view's offset, even while the window thread scrolls the view.
    const TerminalView& geometry = state->view;
    if (effects.scrolls > 0) {
      InvalidateRect(window, nullptr, FALSE);
    } else {
      forEachChangedRun(effects, [&](int row, int firstColumn, int cells) {
        const RECT cellsRect = toRect(cellRunRect(geometry, row, firstColumn, cells));
        InvalidateRect(window, &cellsRect, FALSE);
      });
    }
    caret = cellOrigin(geometry, effects.caretCell);
  }
  for (int i = 0; i < effects.beeps; ++i) MessageBeep(0);
  // After text from the reader thread the caret follows at the end of the
  // paint instead.
  if (effects.placeCaret && caretPlaceable(window, *state)) SetCaretPos(caret.x, caret.y);
}

void paintTerminal(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  AppState* state = appStateOf(window);
  if (state == nullptr) {
    EndPaint(window, &paint);
    return;
  }
  HGDIOBJ previousFont = SelectObject(dc, state->terminalFont);
  SetTextColor(dc, state->foregroundColor);
  SetBkColor(dc, state->backgroundColor);

  // Drawing works on a copy, so a write from the reader thread never waits
  // for the drawing.
  char screen[kScreenBytes];
  TerminalView geometry;
  {
    TerminalLock lock(state->terminalLock);
    std::memcpy(screen, state->terminal.screen, sizeof screen);
    geometry = state->view;
  }
  const PixelRect update{paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right,
                         paint.rcPaint.bottom};
  const PaintSpan span = paintSpanFor(update, geometry);
  for (int row = span.firstRow; row <= span.lastRow; ++row) {
    const RECT cells = toRect(cellRunRect(geometry, row, span.firstColumn, span.columnCount));
    SetBkMode(dc, OPAQUE);
    ExtTextOutA(dc, cells.left, cells.top, ETO_OPAQUE | ETO_CLIPPED, &cells,
                screen + row * kScreenColumns + span.firstColumn,
                static_cast<UINT>(span.columnCount), nullptr);
  }

  SelectObject(dc, previousFont);
  EndPaint(window, &paint);
  placeTerminalCaret(window);
}

void resizeTerminal(HWND window, int width, int height) {
  AppState* state = appStateOf(window);
  if (state == nullptr) return;
  const unsigned thisResize = ++resizeCount;

  AxisFit vertical;
  {
    TerminalLock lock(state->terminalLock);
    TerminalView& view = state->view;
    view.clientHeight = height;
    vertical = fitScrollAxis(view.charHeight, kScreenRows, height, view.scrollY);
    view.scrollMaxY = vertical.maximum;
    if (vertical.shift != 0) ScrollWindow(window, 0, -vertical.shift, nullptr, nullptr);
    view.scrollY = vertical.position;
  }
  SetScrollPos(window, SB_VERT, vertical.position, FALSE);
  SetScrollRange(window, SB_VERT, 0, vertical.maximum, TRUE);
  // The vertical bar came or went and a nested size computation has already
  // fitted both bars to the new client size; this one's width is stale.
  if (resizeCount != thisResize) return;

  AxisFit horizontal;
  {
    TerminalLock lock(state->terminalLock);
    TerminalView& view = state->view;
    view.clientWidth = width;
    horizontal = fitScrollAxis(view.charWidth, kScreenColumns, width, view.scrollX);
    view.scrollMaxX = horizontal.maximum;
    if (horizontal.shift != 0) ScrollWindow(window, -horizontal.shift, 0, nullptr, nullptr);
    view.scrollX = horizontal.position;
  }
  SetScrollPos(window, SB_HORZ, horizontal.position, FALSE);
  SetScrollRange(window, SB_HORZ, 0, horizontal.maximum, TRUE);

  InvalidateRect(window, nullptr, TRUE);
}

void scrollTerminal(HWND window, int bar, WPARAM request) {
  AppState* state = appStateOf(window);
  if (state == nullptr || (bar != SB_HORZ && bar != SB_VERT)) return;
  int32_t position = 0;
  {
    TerminalLock lock(state->terminalLock);
    const bool horizontal = bar == SB_HORZ;
    int32_t& current = horizontal ? state->view.scrollX : state->view.scrollY;
    const ScrollAxis axis = scrollAxisOf(state->view, horizontal);
    const int32_t change = scrollRequestChange(LOWORD(request), HIWORD(request), axis);
    if (change == 0) return;
    ScrollWindow(window, horizontal ? -change : 0, horizontal ? 0 : -change, nullptr, nullptr);
    current += change;
    position = current;
  }
  SetScrollPos(window, bar, position, TRUE);
}

void showTerminalCaret(HWND window) {
  AppState* state = appStateOf(window);
  if (state == nullptr) return;
  if (state->port.connected && !state->caretShown) {
    int width, height;
    {
      TerminalLock lock(state->terminalLock);
      width = state->view.charWidth;
      height = state->view.charHeight;
    }
    CreateCaret(window, nullptr, width, height);
    ShowCaret(window);
    state->caretShown = true;
  }
  placeTerminalCaret(window);
}

void hideTerminalCaret(HWND window) {
  AppState* state = appStateOf(window);
  if (state == nullptr || !state->port.connected || !state->caretShown) return;
  HideCaret(window);
  DestroyCaret();
  state->caretShown = false;
}

void placeTerminalCaret(HWND window) {
  AppState* state = appStateOf(window);
  if (state == nullptr || !caretPlaceable(window, *state)) return;
  PixelPoint caret;
  {
    TerminalLock lock(state->terminalLock);
    caret = cellOrigin(state->view, cursorOf(state->terminal));
  }
  SetCaretPos(caret.x, caret.y);
}

void setupTerminalFont(HWND window) {
  AppState* state = appStateOf(window);
  if (state == nullptr) return;
  if (state->terminalFont != nullptr) DeleteObject(state->terminalFont);
  state->terminalFont = CreateFontIndirectA(&state->terminalLogFont);

  HDC dc = GetDC(window);
  HGDIOBJ previousFont = SelectObject(dc, state->terminalFont);
  TEXTMETRICA metrics = {};
  const bool measured = GetTextMetricsA(dc, &metrics) != FALSE;
  SelectObject(dc, previousFont);
  ReleaseDC(window, dc);
  if (measured) {
    TerminalLock lock(state->terminalLock);
    state->view.charWidth = metrics.tmAveCharWidth;
    state->view.charHeight = metrics.tmHeight + metrics.tmExternalLeading;
  }

  // The outer size of the window, frame, caption and menu included: the
  // computation redraws everything with the new cell size, and the size the
  // platform sends next fits the bars to the true client area.
  RECT outer = {};
  GetWindowRect(window, &outer);
  SendMessageA(window, WM_SIZE, SIZE_RESTORED,
               MAKELPARAM(outer.right - outer.left, outer.bottom - outer.top));
}

bool handleTerminalMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      resizeTerminal(window, LOWORD(lParam), HIWORD(lParam));
      return true;
    case WM_SETFOCUS:
      showTerminalCaret(window);
      return true;
    case WM_KILLFOCUS:
      hideTerminalCaret(window);
      return true;
    case WM_PAINT:
      paintTerminal(window);
      return true;
    case WM_HSCROLL:
      scrollTerminal(window, SB_HORZ, wParam);
      return true;
    case WM_VSCROLL:
      scrollTerminal(window, SB_VERT, wParam);
      return true;
    default:
      return false;
  }
}
