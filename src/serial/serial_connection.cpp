// Opening and closing the COM port to the controller's console, applying
// the line settings, and the reader thread that puts what the controller
// prints on the terminal.
#include "serial/serial_connection.h"

#include <string>

#include "serial/line_settings.h"
#include "serial/reader_loop.h"
#include "serial/serial_io.h"
#include "serial/terminal.h"
#include "state/app_state.h"
#include "win32/error_box.h"
#include "win32/wait_cursor.h"

namespace {

constexpr DWORD kPurgeAll = PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR;
constexpr DWORD kQueueSize = 4096;

// A port whose far end is gone (a pulled USB-serial adapter) fails every
// wait at once; the reader thread pauses this long before it tries again.
// The failure is not reported. The pause ends as soon as bytes are queued
// (a port that fails its waits may still deliver them) or at a disconnect.
constexpr int kFailedWaitPauseMs = 100;
constexpr int kPauseStepMs = 10;

bool bytesQueued(HANDLE port) {
  DWORD errors = 0;
  COMSTAT status = {};
  return ClearCommError(port, &errors, &status) && status.cbInQue > 0;
}

void pauseAfterFailedWait(const AppState& state) {
  for (int waited = 0; waited < kFailedWaitPauseMs && state.port.connected;
       waited += kPauseStepMs) {
    if (bytesQueued(state.port.comHandle)) return;
    if (WaitForSingleObject(state.port.readerStop, kPauseStepMs) == WAIT_OBJECT_0) return;
  }
}

// Hands every queued byte to the terminal; how many there were. Draining
// stops at a disconnect too, or a controller that never stops sending would
// keep the reader thread here for ever.
DWORD drainReceived(HWND window, AppState& state) {
  DWORD total = 0;
  char chunk[kSerialChunkSize];
  for (DWORD count; state.port.connected && (count = readSerialChunk(window, state, chunk)) != 0;) {
    terminalWrite(window, chunk, static_cast<int>(count));
    total += count;
  }
  return total;
}

void closePort(AppState& state) {
  state.port.connected = false;
  CloseHandle(state.port.comHandle);
  state.port.comHandle = nullptr;
  if (state.port.readerStop != nullptr) CloseHandle(state.port.readerStop);
  state.port.readerStop = nullptr;
}

// The reader thread's wait: its overlapped structure and the events it
// reports. On the heap, so that a wait that would not end can be left to
// the port's closing with memory that stays valid.
struct ReaderWait {
  OVERLAPPED overlapped = {};
  DWORD events = 0;
};

// The reader loop's port calls on the open COM port.
ReaderPort win32ReaderPort(HWND window, AppState& state, ReaderWait& wait) {
  HANDLE port = state.port.comHandle;
  HANDLE stop = state.port.readerStop;
  ReaderPort calls;
  calls.connected = [&state] { return state.port.connected.load(); };
  calls.beginWait = [port, &wait](uint32_t& events) {
    wait.events = 0;
    if (WaitCommEvent(port, &wait.events, &wait.overlapped)) {
      events = wait.events;
      return WaitStart::Completed;
    }
    return GetLastError() == ERROR_IO_PENDING ? WaitStart::Pending : WaitStart::Failed;
  };
  calls.awaitWaitOrStop = [&wait, stop] {
    HANDLE both[2] = {wait.overlapped.hEvent, stop};
    return WaitForMultipleObjects(2, both, FALSE, INFINITE) == WAIT_OBJECT_0
               ? PendingEnd::WaitEnded
               : PendingEnd::StopAsked;
  };
  calls.waitEndsWithin = [&wait](uint32_t ms) {
    return WaitForSingleObject(wait.overlapped.hEvent, ms) == WAIT_OBJECT_0;
  };
  // A new event mask ends a pending wait, also one that began under a zero
  // mask (Wine ends its wait when the mask is set again, and ignores
  // CancelIo); cancelling is for a driver that does neither.
  calls.endOwnWait = [port, &wait] {
    SetCommMask(port, 0);
    CancelIoEx(port, &wait.overlapped);
  };
  calls.finishWait = [port, &wait](uint32_t& events) {
    DWORD ignored = 0;
    if (!GetOverlappedResult(port, &wait.overlapped, &ignored, FALSE)) return false;
    events = wait.events;
    return true;
  };
  calls.drain = [window, &state] { return drainReceived(window, state); };
  calls.pauseAfterFailure = [&state] { pauseAfterFailedWait(state); };
  return calls;
}

bool openAndStart(HWND mainWindow, AppState& state) {
  const std::string portName = "COM" + std::to_string(state.line.portNumber);
  HANDLE port = CreateFileA(portName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
  if (port == INVALID_HANDLE_VALUE) {
    showErrorBox(mainWindow, "Failed to open " + portName);
    return false;
  }
  state.port.comHandle = port;
  resetWriteBound(state);

  SetCommMask(port, EV_RXCHAR);
  SetupComm(port, kQueueSize, kQueueSize);
  PurgeComm(port, kPurgeAll);
  COMMTIMEOUTS timeouts = {};
  timeouts.ReadIntervalTimeout = MAXDWORD;
  timeouts.ReadTotalTimeoutMultiplier = 0;
  timeouts.ReadTotalTimeoutConstant = 1000;
  timeouts.WriteTotalTimeoutMultiplier = writeTimeoutMultiplier(state.line.baudRate);
  timeouts.WriteTotalTimeoutConstant = 0;
  SetCommTimeouts(port, &timeouts);

  if (!applyCommSettings(mainWindow)) {
    closePort(state);
    return false;
  }

  state.port.readerStop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (state.port.readerStop == nullptr) {
    closePort(state);
    return false;
  }
  state.port.connected = true;
  auto* start = new SerialReaderStart{mainWindow, &state};
  HANDLE thread = CreateThread(nullptr, 0, serialReaderThread, start, 0, nullptr);
  if (thread == nullptr) {
    delete start;
    closePort(state);
    return false;
  }
  state.port.readerThread = thread;
  SetWindowTextA(mainWindow, "VYR-ETH - Connected");
  EscapeCommFunction(port, SETDTR);
  showTerminalCaret(mainWindow);
  serialWrite(mainWindow, "\n", 1);
  return true;
}

}  // namespace

bool connectSerialPort(HWND mainWindow) {
  WaitCursor waiting;
  return openAndStart(mainWindow, *appStateOf(mainWindow));
}

bool applyCommSettings(HWND mainWindow) {
  AppState& state = *appStateOf(mainWindow);
  // A hand-edited baud rate of 0 is no line setting at all.
  if (state.line.baudRate == 0) return false;

  DCB dcb = {};
  dcb.DCBlength = sizeof dcb;
  GetCommState(state.port.comHandle, &dcb);
  const LineSettings line =
      lineSettingsFor(state.line.baudRate, state.line.byteSize, state.line.parity,
                      state.line.stopBits, state.line.flowControl);
  dcb.BaudRate = line.baudRate;
  dcb.ByteSize = line.byteSize;
  dcb.Parity = line.parity;
  dcb.StopBits = line.stopBits;
  dcb.fBinary = line.binary;
  dcb.fParity = line.parityCheck;
  dcb.fOutxDsrFlow = line.outxDsrFlow;
  dcb.fDtrControl = line.dtrControl;
  dcb.fOutxCtsFlow = line.outxCtsFlow;
  dcb.fRtsControl = line.rtsControl;
  dcb.fOutX = line.outX;
  dcb.fInX = line.inX;
  dcb.XonLim = line.xonLimit;
  dcb.XoffLim = line.xoffLimit;
  dcb.XonChar = line.xonChar;
  dcb.XoffChar = line.xoffChar;
  return SetCommState(state.port.comHandle, &dcb) != FALSE;
}

// Received text goes onto the screen from this thread directly. The thread
// never waits for the window thread: terminalWrite only invalidates the cells
// it changes, and the window thread paints them as soon as it is free (after
// a long command, the bytes meanwhile wait in the port's input queue). So
// disconnect can wait for this thread without either blocking the other.
DWORD WINAPI serialReaderThread(LPVOID start) {
  const SerialReaderStart given = *static_cast<SerialReaderStart*>(start);
  delete static_cast<SerialReaderStart*>(start);
  HWND window = given.mainWindow;
  AppState& state = *given.state;
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (event == nullptr) {
    MessageBoxA(nullptr, "Failed to create event for thread!", "VYR-ETH Error!", MB_ICONWARNING);
    return 0;
  }
  if (!SetCommMask(state.port.comHandle, EV_RXCHAR)) {
    CloseHandle(event);
    return 0;
  }

  auto* wait = new ReaderWait;
  wait->overlapped.hEvent = event;
  if (runReaderLoop(win32ReaderPort(window, state, *wait), state.port.readerTally) ==
      ReaderEnd::Disconnected) {
    CloseHandle(event);
    delete wait;
  }

  // Whoever takes the handle first closes it: disconnect when it waits for
  // this thread, or this thread when it ended before anyone waited.
  HANDLE self = InterlockedExchangePointer(&state.port.readerThread, nullptr);
  if (self != nullptr) CloseHandle(self);
  return 1;
}

void disconnectSerialPort(HWND mainWindow) {
  AppState& state = *appStateOf(mainWindow);
  state.port.connected = false;
  SetWindowTextA(mainWindow, "VYR-ETH - Unconnected");
  SetCommMask(state.port.comHandle, 0);  // ends the reader thread's pending wait
  SetEvent(state.port.readerStop);       // and its pause, or a wait begun after that

  // The reader's loop always ends (see reader_loop.h), so this wait does too.
  HANDLE thread = InterlockedExchangePointer(&state.port.readerThread, nullptr);
  if (thread != nullptr) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
  CloseHandle(state.port.readerStop);
  state.port.readerStop = nullptr;

  if (state.caretShown) {
    HideCaret(mainWindow);
    DestroyCaret();
    state.caretShown = false;
  }
  EscapeCommFunction(state.port.comHandle, CLRDTR);
  PurgeComm(state.port.comHandle, kPurgeAll);
  CloseHandle(state.port.comHandle);
  state.port.comHandle = nullptr;
  resetWriteBound(state);
}
