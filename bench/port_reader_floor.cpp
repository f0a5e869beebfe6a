// The floor of the station's ingest, latency and idle figures: a bare
// program that opens COMn as the station does (overlapped, the same event
// mask, queue sizes and time-outs), waits for received characters and reads
// what is queued in 80-byte chunks, with no window and no screen; a thread of
// this program plays the far end through the pty-far-end relay.
//
//   port-reader-floor.exe ingest COM_NUMBER FAR_PORT BYTES
//     the same numbered lines as terminal-bench.exe, every byte checked;
//   port-reader-floor.exe latency COM_NUMBER FAR_PORT PROBES
//     the same probe lines, each timed from its send until it has been read;
//   port-reader-floor.exe idle COM_NUMBER
//     holds one pending wait for a received character and nothing else, for
//     whoever measures its CPU from outside: prints "pending" once the wait
//     has pended for a moment, "ended error=N" if the wait ends (the far end
//     gone: the program then holds the port with nothing in flight), and
//     exits when its standard input ends.
//
// Prints "key=value" lines as terminal-bench.exe does; exit 0 when every byte
// arrived unchanged (every probe arrived; the idle wait pended).
#include "bench_clocks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_stream.h"
#include "support/com_port.h"
#include "support/loopback.h"

using bench_clocks::nowSeconds;
using bench_clocks::processCpuSeconds;
using bench_clocks::threadCpuSeconds;
using bench_stream::StreamCheck;
using bench_stream::fillStream;
using bench_stream::kStreamLineBytes;

namespace {

int farPort = 0;
uint64_t streamBytes = 0;
HANDLE done = nullptr;
bool sendFailed = false;

// latency: probe lines of kProbeBytes, one at a time
constexpr int kProbeBytes = 13;  // "probe 00042\r\n"
int probes = 0;
std::vector<double> sentAt, arrivedAt;
HANDLE arrived = nullptr;

DWORD WINAPI probeSender(LPVOID) {
  const loopback::Socket relay = loopback::connectLoopback(farPort);
  if (relay == loopback::kNoSocket) {
    sendFailed = true;
    SetEvent(done);
    return 1;
  }
  srand(12345);
  for (int probe = 0; probe < probes; ++probe) {
    char line[32];
    snprintf(line, sizeof line, "probe %05d\r\n", probe);
    sentAt[probe] = nowSeconds();
    if (!loopback::sendAll(relay, line, kProbeBytes)) {
      sendFailed = true;
      break;
    }
    WaitForSingleObject(arrived, 2000);
    Sleep(3 + rand() % 10);  // as terminal-bench.exe paces its probes
  }
  SetEvent(done);
  loopback::closeConnection(relay);
  return 0;
}

DWORD WINAPI streamSender(LPVOID) {
  const loopback::Socket relay = loopback::connectLoopback(farPort);
  if (relay == loopback::kNoSocket) {
    sendFailed = true;
    SetEvent(done);
    return 1;
  }
  std::vector<char> chunk(16 * kStreamLineBytes);
  for (uint64_t sent = 0; sent < streamBytes;) {
    const size_t count = static_cast<size_t>(std::min<uint64_t>(chunk.size(), streamBytes - sent));
    fillStream(sent, chunk.data(), count);
    if (!loopback::sendAll(relay, chunk.data(), count)) {
      sendFailed = true;
      SetEvent(done);
      break;
    }
    sent += count;
  }
  WaitForSingleObject(done, INFINITE);
  loopback::closeConnection(relay);
  return 0;
}

HANDLE openPort(int comNumber) {
  const std::string name = "COM" + std::to_string(comNumber);
  HANDLE port = com_port::openComPort(name.c_str(), FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED);
  if (port == INVALID_HANDLE_VALUE) return port;
  SetCommMask(port, EV_RXCHAR);
  SetupComm(port, 4096, 4096);
  PurgeComm(port, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
  COMMTIMEOUTS timeouts = {MAXDWORD, 0, 1000, 0, 0};
  SetCommTimeouts(port, &timeouts);
  com_port::setConsoleLine(port);
  return port;
}

// One queued chunk of at most 80 bytes; 0 when nothing is queued.
DWORD readChunk(HANDLE port, OVERLAPPED& read, char* buffer) {
  DWORD errors = 0;
  COMSTAT status = {};
  ClearCommError(port, &errors, &status);
  const DWORD wanted = std::min<DWORD>(status.cbInQue, 80);
  if (wanted == 0) return 0;
  DWORD got = 0;
  if (ReadFile(port, buffer, wanted, &got, &read)) return got;
  if (GetLastError() != ERROR_IO_PENDING) return 0;
  GetOverlappedResult(port, &read, &got, TRUE);
  return got;
}

double quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  size_t index = static_cast<size_t>(q * values.size() + 0.999999);
  index = index == 0 ? 0 : index - 1;
  return values[std::min(index, values.size() - 1)];
}

// How the reader's waits ended: pended (then completed or not), or failed
// at once. With modem lines on the bench's ports the waits pend.
struct WaitCounts {
  unsigned pended = 0, failed = 0;
};
WaitCounts waits;

// Ends a wait that is still pending: a new event mask ends it (Windows
// completes it with an empty mask, Wine cancels it; Wine's wait ignores
// CancelIo), then the mask is set again.
void endPendingWait(HANDLE port, OVERLAPPED& wait) {
  SetCommMask(port, 0);
  if (WaitForSingleObject(wait.hEvent, 2000) == WAIT_TIMEOUT) CancelIoEx(port, &wait);
  WaitForSingleObject(wait.hEvent, 2000);
  SetCommMask(port, EV_RXCHAR);
}

// The reader's loop, as the station's reader thread waits and reads; each
// chunk goes to `take`. Runs until `finished` or nothing came for 10 s.
template <typename Take, typename Finished>
void readPort(HANDLE port, Take take, Finished finished) {
  OVERLAPPED wait = {}, read = {};
  wait.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  read.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  DWORD lastMove = GetTickCount();
  while (!finished() && !sendFailed && GetTickCount() - lastMove < 10000) {
    DWORD mask = 0, ignored = 0;
    if (!WaitCommEvent(port, &mask, &wait)) {
      if (GetLastError() != ERROR_IO_PENDING) {
        ++waits.failed;
        mask = EV_RXCHAR;  // read what is queued, as the station does after a failed wait
      } else {
        ++waits.pended;
        // A quiet line keeps the wait pending; it is ended only when the
        // loop is over.
        while (WaitForSingleObject(wait.hEvent, 200) == WAIT_TIMEOUT)
          if (finished() || sendFailed || GetTickCount() - lastMove >= 10000) break;
        if (WaitForSingleObject(wait.hEvent, 0) == WAIT_TIMEOUT) {
          endPendingWait(port, wait);
          break;
        }
        if (!GetOverlappedResult(port, &wait, &ignored, FALSE)) mask = 0;
      }
    }
    if ((mask & EV_RXCHAR) == 0) continue;
    char chunk[80];
    for (DWORD count; (count = readChunk(port, read, chunk)) != 0;) {
      take(chunk, count);
      lastMove = GetTickCount();
    }
  }
  CloseHandle(wait.hEvent);
  CloseHandle(read.hEvent);
}

int latency(HANDLE port) {
  sentAt.assign(probes, 0);
  arrivedAt.assign(probes, 0);
  arrived = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE sender = CreateThread(nullptr, 0, probeSender, nullptr, 0, nullptr);
  uint64_t received = 0;
  readPort(
      port,
      [&](const char*, DWORD count) {
        received += count;
        const uint64_t complete = received / kProbeBytes;  // probes read whole
        if (complete > 0 && complete <= static_cast<uint64_t>(probes) &&
            arrivedAt[complete - 1] == 0) {
          arrivedAt[complete - 1] = nowSeconds();
          SetEvent(arrived);
        }
      },
      [&] { return received >= static_cast<uint64_t>(probes) * kProbeBytes; });
  WaitForSingleObject(sender, 5000);
  CloseHandle(port);
  std::vector<double> toRead;
  for (int probe = 0; probe < probes; ++probe)
    if (arrivedAt[probe] > 0) toRead.push_back((arrivedAt[probe] - sentAt[probe]) * 1e3);
  printf("probes=%d\nmissed=%d\n", probes, probes - static_cast<int>(toRead.size()));
  if (toRead.empty()) {
    printf("error=no probe arrived\n");
    return 1;
  }
  printf("read_median_ms=%.2f\nread_p99_ms=%.2f\nread_max_ms=%.2f\n", quantile(toRead, 0.5),
         quantile(toRead, 0.99), quantile(toRead, 1.0));
  printf("waits_pended=%u\nwaits_failed=%u\n", waits.pended, waits.failed);
  return toRead.size() == static_cast<size_t>(probes) ? 0 : 1;
}

int ingest(HANDLE port) {
  streamBytes -= streamBytes % kStreamLineBytes;
  StreamCheck check;
  double firstArrival = 0, lastArrival = 0;
  uint64_t firstChunk = 0;
  const double cpuBefore = processCpuSeconds();
  HANDLE sender = CreateThread(nullptr, 0, streamSender, nullptr, 0, nullptr);
  readPort(
      port,
      [&](const char* chunk, DWORD count) {
        const double now = nowSeconds();
        if (check.received == 0) firstArrival = now, firstChunk = count;
        check.take(chunk, count);
        lastArrival = now;
      },
      [&] { return check.received >= streamBytes; });
  const double cpu = processCpuSeconds() - cpuBefore;
  SetEvent(done);
  WaitForSingleObject(sender, 5000);
  const double senderCpu = threadCpuSeconds(sender);
  CloseHandle(port);

  const double seconds = lastArrival - firstArrival;
  printf("sent=%llu\nreceived=%llu\nwrong=%llu\nseconds=%.4f\n",
         static_cast<unsigned long long>(streamBytes),
         static_cast<unsigned long long>(check.received),
         static_cast<unsigned long long>(check.wrong), seconds);
  if (seconds > 0) printf("bytes_per_second=%.0f\n", (check.received - firstChunk) / seconds);
  printf("cpu_seconds=%.3f\nsender_cpu_seconds=%.3f\ncpu_seconds_per_mb=%.3f\n", cpu, senderCpu,
         (cpu - senderCpu) / (streamBytes / 1e6));
  const bool whole = check.received == streamBytes && check.wrong == 0 && !sendFailed;
  if (!whole) printf("error=bytes were lost or changed\n");
  return whole ? 0 : 1;
}

// Signals `done` when standard input ends (its writer closed it).
DWORD WINAPI inputWatch(LPVOID) {
  char line[256];
  while (fgets(line, sizeof line, stdin) != nullptr) {
  }
  SetEvent(done);
  return 0;
}

// One pending wait and nothing else, until standard input ends.
int idle(HANDLE port) {
  OVERLAPPED wait = {};
  wait.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  DWORD mask = 0, ignored = 0;
  if (WaitCommEvent(port, &mask, &wait)) {
    printf("error=the wait completed at once (mask 0x%lx): bytes were queued\n", mask);
    return 1;
  }
  if (GetLastError() != ERROR_IO_PENDING) {
    printf("error=the wait failed at once (error %lu): the port has no modem lines\n",
           GetLastError());
    return 1;
  }
  // Wine ends a wait on a line without modem lines within a few
  // milliseconds; one still pending after this long is a real pending wait.
  if (WaitForSingleObject(wait.hEvent, 300) == WAIT_OBJECT_0) {
    const DWORD error = GetOverlappedResult(port, &wait, &ignored, FALSE) ? 0 : GetLastError();
    printf("error=the wait ended within 300 ms (error %lu): the port has no modem lines\n", error);
    return 1;
  }
  printf("pending\n");
  fflush(stdout);
  HANDLE input = CreateThread(nullptr, 0, inputWatch, nullptr, 0, nullptr);
  HANDLE both[2] = {wait.hEvent, done};
  bool pending = true;
  if (WaitForMultipleObjects(2, both, FALSE, INFINITE) == WAIT_OBJECT_0) {
    pending = false;
    const DWORD error = GetOverlappedResult(port, &wait, &ignored, FALSE) ? 0 : GetLastError();
    printf("ended error=%lu\n", error);
    fflush(stdout);
    WaitForSingleObject(done, INFINITE);  // the port held, nothing in flight
  }
  if (pending) endPendingWait(port, wait);
  CloseHandle(port);
  CloseHandle(input);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (argc < (mode == "idle" ? 3 : 5)) {
    fprintf(stderr,
            "usage: port-reader-floor ingest|latency COM_NUMBER FAR_PORT BYTES|PROBES\n"
            "       port-reader-floor idle COM_NUMBER\n");
    return 2;
  }
  const int comNumber = atoi(argv[2]);
  farPort = mode == "idle" ? 0 : atoi(argv[3]);
  done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE port = openPort(comNumber);
  if (port == INVALID_HANDLE_VALUE) {
    printf("error=cannot open COM%d (error %lu)\n", comNumber, GetLastError());
    return 1;
  }
  if (mode == "idle") return idle(port);
  if (mode == "latency") {
    probes = atoi(argv[4]);
    return latency(port);
  }
  streamBytes = strtoull(argv[4], nullptr, 10);
  return ingest(port);
}
