// The floor of the station's ingest figure: a bare program that opens COMn as
// the station does (overlapped, the same event mask, queue sizes and
// time-outs), waits for received characters and reads what is queued in
// 80-byte chunks, with no window and no screen; a thread of this program
// streams the same numbered lines through the pty-far-end relay.
//
//   port-reader-floor.exe COM_NUMBER FAR_PORT BYTES
//
// Prints "key=value" lines as terminal-bench.exe does; exit 0 when every byte
// arrived unchanged.
#include "bench_far_end.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_stream.h"

namespace {

// State shared by the main thread and the sender thread. `done` is a manual-reset event that
// either side may set: the sender sets it when it fails, and main sets it once reading ends.
// `sendFailed` is written by the sender and polled by the read loop so that it can stop early.
int farPort = 0;
uint64_t streamBytes = 0;
HANDLE done = nullptr;
bool sendFailed = false;

// Sends `streamBytes` of numbered stream through the relay, in chunks of 16 lines. Each chunk is
// generated from its offset `sent`, so `StreamCheck` can verify any byte by its position. The
// socket is held open until `done` is set, so the relay keeps its client while main is still
// reading.
DWORD WINAPI streamSender(LPVOID) {
  SOCKET relay = connectFarEnd(farPort);
  if (relay == INVALID_SOCKET) {
    sendFailed = true;
    SetEvent(done);
    return 1;
  }
  std::vector<char> chunk(16 * kStreamLineBytes);
  for (uint64_t sent = 0; sent < streamBytes;) {
    // The main thread rounds `streamBytes` down to whole lines, so every chunk, including the
    // last, holds whole lines.
    const size_t count = static_cast<size_t>(std::min<uint64_t>(chunk.size(), streamBytes - sent));
    fillStream(sent, chunk.data(), count);
    if (!sendAll(relay, chunk.data(), static_cast<int>(count))) {
      sendFailed = true;
      SetEvent(done);
      break;
    }
    sent += count;
  }
  WaitForSingleObject(done, INFINITE);
  closesocket(relay);
  return 0;
}

// Overlapped I/O lets `WaitCommEvent` and `ReadFile` both be waited on with a time-out. The port
// is opened exclusively (share mode 0).
HANDLE openPort(int comNumber) {
  const std::string name = "COM" + std::to_string(comNumber);
  HANDLE port = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
  if (port == INVALID_HANDLE_VALUE) return port;
  SetCommMask(port, EV_RXCHAR);
  SetupComm(port, 4096, 4096);
  // Drops anything left queued from earlier use, so the first byte read is the first byte of this
  // stream.
  PurgeComm(port, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
  COMMTIMEOUTS timeouts = {MAXDWORD, 0, 1000, 0, 0};
  SetCommTimeouts(port, &timeouts);
  DCB dcb = {};
  dcb.DCBlength = sizeof dcb;
  GetCommState(port, &dcb);
  // 38400 baud, 8 data bits, no parity, one stop bit, binary mode.
  dcb.BaudRate = 38400;
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  dcb.fBinary = TRUE;
  SetCommState(port, &dcb);
  return port;
}

// One queued chunk of at most 80 bytes; 0 when nothing is queued.
DWORD readChunk(HANDLE port, OVERLAPPED& read, char* buffer) {
  DWORD errors = 0;
  COMSTAT status = {};
  // Fills `status.cbInQue` with the number of bytes waiting and clears any pending line error.
  ClearCommError(port, &errors, &status);
  // For example, 200 bytes queued gives 80, and 30 queued gives 30.
  const DWORD wanted = std::min<DWORD>(status.cbInQue, 80);
  if (wanted == 0) return 0;
  DWORD got = 0;
  if (ReadFile(port, buffer, wanted, &got, &read)) return got;
  // Any error other than a pending read also gives 0, which ends main's drain loop the same way an
  // empty queue does.
  if (GetLastError() != ERROR_IO_PENDING) return 0;
  // `TRUE` blocks until the pending read completes.
  GetOverlappedResult(port, &read, &got, TRUE);
  return got;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: port-reader-floor COM_NUMBER FAR_PORT BYTES\n");
    return 2;
  }
  const int comNumber = atoi(argv[1]);
  farPort = atoi(argv[2]);
  streamBytes = strtoull(argv[3], nullptr, 10);
  // Rounds down to whole lines. For example, with lines of 64 bytes, a `BYTES` of 1000 becomes
  // 960, so `received` can match it exactly.
  streamBytes -= streamBytes % kStreamLineBytes;
  done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE port = openPort(comNumber);
  if (port == INVALID_HANDLE_VALUE) {
    printf("error=cannot open COM%d (error %lu)\n", comNumber, GetLastError());
    return 1;
  }

  OVERLAPPED wait = {}, read = {};
  wait.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  read.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  StreamCheck check;
  double firstArrival = 0, lastArrival = 0;
  uint64_t firstChunk = 0;
  const double cpuBefore = processCpuSeconds();
  HANDLE sender = CreateThread(nullptr, 0, streamSender, nullptr, 0, nullptr);
  DWORD lastMove = GetTickCount();
  // Stops when every byte has arrived, when the sender fails, or after 10 seconds without a new
  // byte.
  while (check.received < streamBytes && !sendFailed && GetTickCount() - lastMove < 10000) {
    DWORD mask = 0, ignored = 0;
    // `WaitCommEvent` may complete at once, leaving `mask` set. Otherwise it is waited on for one
    // second. On a time-out it is cancelled and its result collected before `wait` is reused, and
    // the loop then re-checks its exit conditions.
    if (!WaitCommEvent(port, &mask, &wait) && GetLastError() == ERROR_IO_PENDING) {
      if (WaitForSingleObject(wait.hEvent, 1000) == WAIT_TIMEOUT) {
        CancelIo(port);
        GetOverlappedResult(port, &wait, &ignored, TRUE);
        continue;
      }
      GetOverlappedResult(port, &wait, &ignored, TRUE);
    }
    if ((mask & EV_RXCHAR) == 0) continue;
    char chunk[80];
    // Drains everything queued before waiting again, because one `EV_RXCHAR` can stand for many
    // bytes.
    for (DWORD count; (count = readChunk(port, read, chunk)) != 0;) {
      const double now = nowSeconds();
      if (check.received == 0) firstArrival = now, firstChunk = count;
      check.take(chunk, count);
      lastArrival = now;
      lastMove = GetTickCount();
    }
  }
  const double cpu = processCpuSeconds() - cpuBefore;
  SetEvent(done);
  // Waits at most 5 seconds for the sender to see `done` and close its socket.
  WaitForSingleObject(sender, 5000);
  const double senderCpu = threadCpuSeconds(sender);
  CloseHandle(port);

  const double seconds = lastArrival - firstArrival;
  printf("sent=%llu\nreceived=%llu\nwrong=%llu\nseconds=%.4f\n",
         static_cast<unsigned long long>(streamBytes),
         static_cast<unsigned long long>(check.received),
         static_cast<unsigned long long>(check.wrong), seconds);
  // For example, 1,000,000 bytes received, a first chunk of 80 and 2 seconds give 499,960 bytes
  // per second.
  if (seconds > 0) printf("bytes_per_second=%.0f\n", (check.received - firstChunk) / seconds);
  // The per-MB figure is the reader's share only. For example, cpu 0.5, sender 0.1 and 2,000,000
  // bytes give 0.200.
  printf("cpu_seconds=%.3f\nsender_cpu_seconds=%.3f\ncpu_seconds_per_mb=%.3f\n", cpu, senderCpu,
         (cpu - senderCpu) / (streamBytes / 1e6));
  // Success needs the full count, no wrong byte and a sender that did not fail.
  const bool whole = check.received == streamBytes && check.wrong == 0 && !sendFailed;
  if (!whole) printf("error=bytes were lost or changed\n");
  return whole ? 0 : 1;
}
