// Overlapped transfers on the open COM port, and the "<Com Error 0x…>"
// reports that are their only trace when they fail.
#include "serial/serial_io.h"

#include <string>

#include "app/app_state.h"
#include "app/main_window.h"
#include "serial/line_settings.h"
#include "serial/terminal.h"

namespace {

bool portOpen(const AppState& state) {
  return state.comHandle != nullptr && state.comHandle != INVALID_HANDLE_VALUE;
}

// Reads and clears the port's line-error mask; reports it when there is one
// and errors are to be shown. A failing query reports nothing.
void reportLineErrors(HWND window, const AppState& state) {
  DWORD errors = 0;
  COMSTAT status = {};
  if (ClearCommError(state.comHandle, &errors, &status) && errors != 0 && state.displayErrors)
    comErrorReport(window, errors);
}

// Waits for a pending transfer; true when it completed. On failure `error`
// holds the system error it failed with.
bool finishPending(const AppState& state, OVERLAPPED* overlapped, DWORD* count, DWORD* error) {
  for (;;) {
    if (GetOverlappedResult(state.comHandle, overlapped, count, TRUE)) return true;
    *error = GetLastError();
    if (*error != ERROR_IO_INCOMPLETE) return false;
  }
}

// Waits for a pending write at most `limitMs`; one that has not ended by
// then is cancelled, and the wait goes on until the cancellation has ended
// it (the port must be done with the caller's bytes). True when it completed;
// otherwise `error` holds the system error it ended with.
bool finishWrite(const AppState& state, OVERLAPPED* overlapped, DWORD limitMs, DWORD* count,
                 DWORD* error) {
  if (WaitForSingleObject(overlapped->hEvent, limitMs) == WAIT_TIMEOUT)
    CancelIoEx(state.comHandle, overlapped);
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
  if (WriteFile(state.comHandle, bytes, count, &written, &state.writeOverlapped)) {
    if (written < count) comErrorReport(mainWindow, writeReportCode(true, 0, count, written));
    return;
  }
  DWORD error = GetLastError();
  if (error != ERROR_IO_PENDING) {
    reportLineErrors(mainWindow, state);
    return;
  }
  // A line held by its handshake would keep the write, and the window, for
  // ever: the wait is bounded by the bytes' time on the line.
  const bool completed = finishWrite(state, &state.writeOverlapped,
                                     writeWaitLimitMs(state.baudRate, count), &written, &error);
  const DWORD code = writeReportCode(completed, error, count, written);
  if (code == 0) return;
  comErrorReport(mainWindow, code);
  reportLineErrors(mainWindow, state);
}

DWORD readSerialChunk(char* buffer) {
  HWND window = mainWindowHandle;
  AppState& state = *appStateOf(window);

  DWORD errors = 0;
  COMSTAT status = {};
  ClearCommError(state.comHandle, &errors, &status);  // this query's mask is not reported
  const DWORD wanted = status.cbInQue < kSerialChunkSize ? status.cbInQue : kSerialChunkSize;
  if (wanted == 0) return 0;

  DWORD got = 0;
  if (ReadFile(state.comHandle, buffer, wanted, &got, &state.readOverlapped)) return got;
  DWORD error = GetLastError();
  if (error != ERROR_IO_PENDING) {
    reportLineErrors(window, state);
    return 0;
  }
  OutputDebugStringA("\n\rIO Pending");
  if (finishPending(state, &state.readOverlapped, &got, &error)) return got;
  comErrorReport(window, error);
  reportLineErrors(window, state);
  return got;
}
