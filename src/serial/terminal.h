// The 80 x 40 character terminal in the main window's client area: writing
// bytes onto the screen, painting, scrolling the view, the caret and the
// font. The screen itself lives in the state record; typed keys go to the
// port (sendTypedKey, serial_io.h), not through the terminal.
#pragma once

#include <windows.h>

#include <cstdint>

// Puts `count` bytes on the screen (BEL, BS, CR, LF handled, wrap and
// scrolling). Safe to call from the window thread and the reader thread.
void terminalWrite(HWND window, const char* text, int count);

void paintTerminal(HWND window);                          // WM_PAINT
void resizeTerminal(HWND window, int width, int height);  // WM_SIZE
void scrollTerminal(HWND window, int bar,
                    WPARAM request);  // WM_HSCROLL (SB_HORZ) / WM_VSCROLL (SB_VERT)
void showTerminalCaret(HWND window);  // WM_SETFOCUS, connect
void hideTerminalCaret(HWND window);  // WM_KILLFOCUS
void placeTerminalCaret(HWND window);
void setupTerminalFont(HWND window);

// The window messages the terminal answers (the five above); true when
// `message` was one of them and has been handled (its result is 0).
bool handleTerminalMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
