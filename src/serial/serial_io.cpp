// Overlapped transfers on the open COM port, and the "<Com Error 0x…>"
// reports that are their only trace when they fail.
#include "serial/serial_io.h"

#include <string>

#include "serial/line_settings.h"
#include "serial/terminal.h"
#include "state/app_state.h"

namespace {

bool portOpen(const AppState& state) {
  return state.port.comHandle != nullptr && state.port.comHandle != INVALID_HANDLE_VALUE;
}

// Reads and clears the port's line-error mask; reports it when there is one
// and errors are to be shown. A failing query reports nothing.
void reportLineErrors(HWND window, const AppState& state) {
  DWORD errors = 0;
  COMSTAT status = {};
  if (ClearCommError(state.port.comHandle, &errors, &status) && errors != 0 &&
      state.options.displayErrors)
    comErrorReport(window, errors);
}

// Waits for a pending transfer; true when it completed. On failure `error`
// holds the system error it failed with.
bool finishPending(const AppState& state, OVERLAPPED* overlapped, DWORD* count, DWORD* error) {
  for (;;) {
    if (GetOverlappedResult(state.port.comHandle, overlapped, count, TRUE)) return true;
    *error = GetLastError();
    if (*error != ERROR_IO_INCOMPLETE) return false;
  }
}

// Waits for a pending write at most `limitMs`; one that has not ended by
// then is cancelled (`ranOut`), and the wait goes on until the cancellation
// has ended it (the port must be done with the caller's bytes). True when it
// completed; otherwise `error` holds the system error it ended with.
bool finishWrite(const AppState& state, OVERLAPPED* overlapped, DWORD limitMs, DWORD* count,
                 DWORD* error, bool* ranOut) {
  *ranOut = WaitForSingleObject(overlapped->hEvent, limitMs) == WAIT_TIMEOUT;
  if (*ranOut) CancelIoEx(state.port.comHandle, overlapped);
  return finishPending(state, overlapped, count, error);
}

}  // namespace

void comErrorReport(HWND window, uint32_t code) {
  const std::string text = comErrorText(code);
  terminalWrite(window, text.data(), static_cast<int>(text.size()));
}

void serialWrite(HWND mainWindow, const char* bytes, DWORD count) {
  AppState& state = *appStateOf(mainWindow);
  if (!portOpen(state)) return;

  DWORD written = 0;
  if (WriteFile(state.port.comHandle, bytes, count, &written, &state.port.writeOverlapped)) {
    const DWORD code = writeReportCode(true, 0, count, written);
    state.port.lineHeld = lineHeldAfterWrite(state.port.lineHeld, false, code);
    if (code != 0) comErrorReport(mainWindow, code);
    return;
  }
  // A write that fails at once (the port gone) is reported like one that
  // failed after it was pending, so a dead port never swallows a command.
  DWORD error = GetLastError();
  bool completed = false, ranOut = false;
  if (error == ERROR_IO_PENDING) {
    // A line held by its handshake would keep the write, and the window, for
    // ever: the wait is bounded by the bytes' time on the line, with a short
    // slack once a write has run out its bound.
    const DWORD limitMs = writeWaitLimitMs(state.line.baudRate, count, state.port.lineHeld);
    completed = finishWrite(state, &state.port.writeOverlapped, limitMs, &written, &error, &ranOut);
  }
  const DWORD code = writeReportCode(completed, error, count, written);
  state.port.lineHeld = lineHeldAfterWrite(state.port.lineHeld, ranOut, code);
  if (code == 0) return;
  comErrorReport(mainWindow, code);
  reportLineErrors(mainWindow, state);
}

void resetWriteBound(AppState& state) { state.port.lineHeld = false; }

void sendTypedKey(HWND mainWindow, uint8_t byte) {
  AppState* state = appStateOf(mainWindow);
  if (state == nullptr || !state->port.connected) return;
  const char text = static_cast<char>(byte);
  serialWrite(mainWindow, &text, 1);
  if (state->options.localEcho) terminalWrite(mainWindow, &text, 1);
}

DWORD readSerialChunk(HWND window, AppState& state, char* buffer) {
  DWORD errors = 0;
  COMSTAT status = {};
  ClearCommError(state.port.comHandle, &errors, &status);  // this query's mask is not reported
  const DWORD wanted = status.cbInQue < kSerialChunkSize ? status.cbInQue : kSerialChunkSize;
  if (wanted == 0) return 0;

  DWORD got = 0;
  if (ReadFile(state.port.comHandle, buffer, wanted, &got, &state.port.readOverlapped)) return got;
  DWORD error = GetLastError();
  if (error != ERROR_IO_PENDING) {
    reportLineErrors(window, state);
    return 0;
  }
  OutputDebugStringA("\n\rIO Pending");
  if (finishPending(state, &state.port.readOverlapped, &got, &error)) return got;
  comErrorReport(window, error);
  reportLineErrors(window, state);
  return got;
}
