// The terminal in the main window (placeholder until it is built).
#include "serial/terminal.h"

void terminalWrite(HWND, const char*, int) {}
void paintTerminal(HWND window) {
  PAINTSTRUCT paint;
  BeginPaint(window, &paint);
  EndPaint(window, &paint);
}
void resizeTerminal(HWND, int, int) {}
void scrollTerminal(HWND, int, WPARAM) {}
void terminalCharInput(HWND, uint8_t) {}
void showTerminalCaret(HWND) {}
void hideTerminalCaret(HWND) {}
void placeTerminalCaret(HWND) {}
void setupTerminalFont(HWND) {}
