// Moving bytes over the open COM port: overlapped writes from the window
// thread (typed keys among them), chunked reads for the reader thread, and
// the "<Com Error 0x…>" reports written into the terminal.
#pragma once

#include <windows.h>

#include <cstdint>

struct AppState;

// Sends exactly `count` bytes and waits for the write to end, at most
// writeWaitLimitMs (then the write is cancelled); adds no line ending. After
// a write has run out its bound, the connection's writes wait the short
// bound until one completes. Failures (at once or after waiting),
// cancellations and writes that end with fewer bytes than asked are reported
// only as terminal text. With no open port it sends nothing, reports nothing
// and returns at once.
void serialWrite(HWND mainWindow, const char* bytes, DWORD count);

// Gives the connection's writes their full bound again; connect and
// disconnect call it.
void resetWriteBound(AppState& state);

// A key the operator typed in the main window (WM_CHAR): sent while
// connected, and also written to the terminal when local echo is on.
void sendTypedKey(HWND mainWindow, uint8_t byte);

// Reads what is queued, at most 80 bytes, into `buffer`; 0 when nothing is
// queued (then no read is issued). For the reader thread, which is given the
// main window (for error reports) and its record.
DWORD readSerialChunk(HWND mainWindow, AppState& state, char* buffer);

// Writes "<Com Error 0x" + code in lower-case hex + ">" into the terminal.
void comErrorReport(HWND window, uint32_t code);

constexpr DWORD kSerialChunkSize = 80;
