// In-process figures of the station's terminal for scripts/bench: the
// station's main window in this process, connected to COMn whose far end is
// the pty-far-end relay on the given loopback port; a thread of this program
// plays the controller.
//
//   terminal-bench.exe ingest COM_NUMBER FAR_PORT BYTES
//     streams BYTES of numbered lines as fast as the line takes them; every
//     byte the reader thread hands to the screen is compared with what was
//     sent, and the screen's last rows with the last lines.
//   terminal-bench.exe ingest-hidden COM_NUMBER FAR_PORT BYTES
//     the same with the window hidden, so that nothing is painted: the
//     reader path and the screen alone.
//   terminal-bench.exe latency COM_NUMBER FAR_PORT PROBES
//     sends PROBES short lines one at a time to an idle station and times each
//     from its send to the end of the first paint that draws it; also says
//     how the reader thread's waits ended meanwhile (pended and completed
//     with a character, or failed).
//
// Prints "key=value" lines; exit 0 when the figure was taken, 1 otherwise.
// Built with the linker wrapping terminalWrite, so that this program sees the
// bytes the station's own reader path puts on the screen.
#include "bench_clocks.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "state/app_state.h"
#include "app/main_window.h"
#include "app/settings_file.h"
#include "bench_stream.h"
#include "support/loopback.h"
#include "res/resource.h"

using bench_clocks::nowSeconds;
using bench_clocks::processCpuSeconds;
using bench_clocks::threadCpuSeconds;
using bench_stream::StreamCheck;
using bench_stream::fillStream;
using bench_stream::kStreamGlyphs;
using bench_stream::kStreamLineBytes;

namespace {

struct Bench {
  int farPort = 0;
  uint64_t bytes = 0;  // ingest: the stream's length
  int probes = 0;      // latency: how many
  HANDLE done = nullptr;
  HANDLE sender = nullptr;
  bool sendFailed = false;

  // ingest
  StreamCheck check;
  double firstArrival = 0, lastArrival = 0;
  size_t firstChunk = 0;

  // latency: the probe in flight (-1 none), its times
  std::atomic<int> pendingProbe{-1};
  std::vector<double> sentAt, deliveredAt, paintedAt;
  HANDLE painted = nullptr;
};
Bench bench;
WNDPROC stationWindowProc = nullptr;

std::string probeText(int probe) {
  char text[32];
  snprintf(text, sizeof text, "probe %05d", probe);
  return text;
}

bool screenHolds(HWND window, const std::string& text) {
  AppState* state = appStateOf(window);
  char screen[kScreenRows * kScreenColumns];
  {
    std::lock_guard<std::mutex> lock(state->terminalLock);
    memcpy(screen, state->terminal.screen, sizeof screen);
  }
  return std::search(screen, screen + sizeof screen, text.begin(), text.end()) !=
         screen + sizeof screen;
}

// The paint that draws a probe: the screen holds it before the paint begins
// (the reader thread has also invalidated its cells by then), so this paint
// draws it.
LRESULT CALLBACK timedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT)
    return CallWindowProcA(stationWindowProc, window, message, wParam, lParam);
  const int probe = bench.pendingProbe.load();
  const bool drawsProbe = probe >= 0 && screenHolds(window, probeText(probe));
  const LRESULT result = CallWindowProcA(stationWindowProc, window, message, wParam, lParam);
  if (drawsProbe) {
    bench.paintedAt[probe] = nowSeconds();
    bench.pendingProbe = -1;
    SetEvent(bench.painted);
  }
  return result;
}

DWORD WINAPI streamSender(LPVOID) {
  const loopback::Socket relay = loopback::connectLoopback(bench.farPort);
  if (relay == loopback::kNoSocket) {
    bench.sendFailed = true;
    SetEvent(bench.done);
    return 1;
  }
  std::vector<char> chunk(16 * kStreamLineBytes);
  for (uint64_t sent = 0; sent < bench.bytes;) {
    const size_t count = static_cast<size_t>(std::min<uint64_t>(chunk.size(), bench.bytes - sent));
    fillStream(sent, chunk.data(), count);
    if (!loopback::sendAll(relay, chunk.data(), count)) {
      bench.sendFailed = true;
      SetEvent(bench.done);
      break;
    }
    sent += count;
  }
  // Held open until the station has read everything: the relay drops what
  // it has not yet written into the pty when its client goes.
  WaitForSingleObject(bench.done, INFINITE);
  loopback::closeConnection(relay);
  return 0;
}

DWORD WINAPI probeSender(LPVOID) {
  const loopback::Socket relay = loopback::connectLoopback(bench.farPort);
  if (relay == loopback::kNoSocket) {
    bench.sendFailed = true;
    SetEvent(bench.done);
    return 1;
  }
  srand(12345);
  for (int probe = 0; probe < bench.probes; ++probe) {
    const std::string line = probeText(probe) + "\r\n";
    bench.sentAt[probe] = nowSeconds();
    bench.pendingProbe = probe;
    if (!loopback::sendAll(relay, line.data(), line.size())) {
      bench.sendFailed = true;
      break;
    }
    WaitForSingleObject(bench.painted, 2000);  // a probe never painted is counted as missed
    bench.pendingProbe = -1;
    Sleep(3 + rand() % 10);  // an idle station, at a random phase of its timers
  }
  SetEvent(bench.done);
  loopback::closeConnection(relay);
  return 0;
}

// The settings the station finds at start: every folder exists, nothing is
// asked, the given COM port.
void writeSettings(int comNumber) {
  char path[MAX_PATH];
  computeSettingsFilePath(path);
  std::ofstream(path, std::ios::binary)
      << "[General]\r\nPromptOnExit=false\r\n[Paths]\r\n"
         "ExePath=c:\\windows\\\r\nConfigPath=c:\\windows\\\r\nFpgaPath=c:\\windows\\\r\n"
         "MacroPath=c:\\windows\\\r\nRtemsPath=c:\\windows\\\r\n"
         "[Serial Port]\r\nPort="
      << comNumber << "\r\nBaudRate=38400\r\n";
}

HWND openConnectedStation(int comNumber, bool shown = true) {
  writeSettings(comNumber);
  HINSTANCE instance = GetModuleHandleA(nullptr);
  if (!registerMainWindowClass(instance)) return nullptr;
  HWND window = createMainWindow(instance);
  if (window == nullptr) return nullptr;
  mainWindowHandle = window;
  stationWindowProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(timedWindowProc)));
  ShowWindow(window, shown ? SW_SHOWNORMAL : SW_HIDE);
  UpdateWindow(window);
  SendMessageA(window, WM_COMMAND, IDM_CONNECT, 0);
  if (!appStateOf(window)->port.connected) {
    DestroyWindow(window);
    return nullptr;
  }
  return window;
}

void pumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// Runs the window until `done` is set; false when nothing moved for the time.
bool runUntilDone(const uint64_t* progress, DWORD quietMs) {
  uint64_t last = progress ? *progress : 0;
  DWORD lastMove = GetTickCount();
  for (;;) {
    const DWORD woken = MsgWaitForMultipleObjects(1, &bench.done, FALSE, 100, QS_ALLINPUT);
    if (woken == WAIT_OBJECT_0) return true;
    pumpMessages();
    if (progress != nullptr && *progress != last) {
      last = *progress;
      lastMove = GetTickCount();
    }
    if (GetTickCount() - lastMove > quietMs) return false;
  }
}

void closeStation(HWND window) {
  SendMessageA(window, WM_COMMAND, IDM_DISCONNECT, 0);
  DestroyWindow(window);
  pumpMessages();
}

// The screen's rows 0..37 hold the last 38 lines of the stream; true when
// their glyphs are those lines'.
bool screenShowsLastLines(HWND window) {
  AppState* state = appStateOf(window);
  const uint64_t lines = bench.bytes / kStreamLineBytes;
  const int rows = kScreenRows - 2;
  if (lines < static_cast<uint64_t>(rows)) return false;
  std::lock_guard<std::mutex> lock(state->terminalLock);
  char expected[kStreamGlyphs];
  for (int row = 0; row < rows; ++row) {
    fillStream((lines - rows + row) * kStreamLineBytes, expected, kStreamGlyphs);
    if (memcmp(state->terminal.screen + row * kScreenColumns, expected, kStreamGlyphs) != 0)
      return false;
  }
  return state->terminal.cursorRow == rows && state->terminal.cursorColumn == 0;
}

int ingest(int comNumber, bool shown) {
  bench.bytes -= bench.bytes % kStreamLineBytes;
  HWND window = openConnectedStation(comNumber, shown);
  if (window == nullptr) {
    printf("error=the station did not connect to COM%d\n", comNumber);
    return 1;
  }
  const double cpuBefore = processCpuSeconds();
  bench.sender = CreateThread(nullptr, 0, streamSender, nullptr, 0, nullptr);
  const bool finished = runUntilDone(&bench.check.received, 10000);
  const double cpu = processCpuSeconds() - cpuBefore;
  pumpMessages();
  const bool screenRight = screenShowsLastLines(window);
  SetEvent(bench.done);
  WaitForSingleObject(bench.sender, 5000);
  const double senderCpu = threadCpuSeconds(bench.sender);
  closeStation(window);

  const double seconds = bench.lastArrival - bench.firstArrival;
  const uint64_t timed = bench.check.received - bench.firstChunk;
  printf("sent=%llu\nreceived=%llu\nwrong=%llu\n", static_cast<unsigned long long>(bench.bytes),
         static_cast<unsigned long long>(bench.check.received),
         static_cast<unsigned long long>(bench.check.wrong));
  if (bench.check.wrong)
    printf("first_wrong=%llu\n", static_cast<unsigned long long>(bench.check.firstWrong));
  printf("screen=%s\nseconds=%.4f\n", screenRight ? "ok" : "wrong", seconds);
  if (seconds > 0) printf("bytes_per_second=%.0f\n", timed / seconds);
  printf("cpu_seconds=%.3f\nsender_cpu_seconds=%.3f\ncpu_seconds_per_mb=%.3f\n", cpu, senderCpu,
         (cpu - senderCpu) / (bench.bytes / 1e6));
  const bool whole = finished && !bench.sendFailed && bench.check.received == bench.bytes &&
                     bench.check.wrong == 0 && screenRight;
  if (!whole)
    printf("error=%s\n", bench.sendFailed ? "the far end refused the stream"
                                          : "bytes were lost or changed on the way to the screen");
  return whole ? 0 : 1;
}

double quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  size_t index = static_cast<size_t>(q * values.size() + 0.999999);
  index = index == 0 ? 0 : index - 1;
  return values[std::min(index, values.size() - 1)];
}

int latency(int comNumber) {
  bench.sentAt.assign(bench.probes, 0);
  bench.deliveredAt.assign(bench.probes, 0);
  bench.paintedAt.assign(bench.probes, 0);
  bench.painted = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HWND window = openConnectedStation(comNumber);
  if (window == nullptr) {
    printf("error=the station did not connect to COM%d\n", comNumber);
    return 1;
  }
  // Which path the reader took for the probes: on a port with modem lines
  // its waits pend and complete with a character, as on a PC.
  const ReaderTally& tally = appStateOf(window)->port.readerTally;
  const uint32_t pendedBefore = tally.waitsPended, byWaitBefore = tally.charactersByWait,
                 failedBefore = tally.failedWaits;
  bench.sender = CreateThread(nullptr, 0, probeSender, nullptr, 0, nullptr);
  runUntilDone(nullptr, INFINITE);
  WaitForSingleObject(bench.sender, 5000);
  printf("waits_pended=%u\ncharacters_by_wait=%u\nwaits_failed=%u\n",
         tally.waitsPended - pendedBefore, tally.charactersByWait - byWaitBefore,
         tally.failedWaits - failedBefore);
  closeStation(window);

  std::vector<double> toPaint, toReader;
  int missed = 0;
  for (int probe = 0; probe < bench.probes; ++probe) {
    if (bench.paintedAt[probe] == 0) {
      ++missed;
      continue;
    }
    toPaint.push_back((bench.paintedAt[probe] - bench.sentAt[probe]) * 1e3);
    if (bench.deliveredAt[probe] > 0)
      toReader.push_back((bench.deliveredAt[probe] - bench.sentAt[probe]) * 1e3);
  }
  printf("probes=%d\nmissed=%d\n", bench.probes, missed);
  if (toPaint.empty() || bench.sendFailed) {
    printf("error=no probe was painted\n");
    return 1;
  }
  printf("paint_median_ms=%.2f\npaint_p99_ms=%.2f\npaint_max_ms=%.2f\n", quantile(toPaint, 0.5),
         quantile(toPaint, 0.99), quantile(toPaint, 1.0));
  if (!toReader.empty())
    printf("reader_median_ms=%.2f\nreader_p99_ms=%.2f\n", quantile(toReader, 0.5),
           quantile(toReader, 0.99));
  return missed == 0 ? 0 : 1;
}

}  // namespace

// The station's reader path hands every received chunk to terminalWrite; the
// linker sends those calls here first.
extern "C" void __real__Z13terminalWriteP6HWND__PKci(HWND window, const char* text, int count);
extern "C" void __wrap__Z13terminalWriteP6HWND__PKci(HWND window, const char* text, int count) {
  const double now = nowSeconds();
  if (bench.bytes > 0 && count > 0) {
    if (bench.check.received == 0) {
      bench.firstArrival = now;
      bench.firstChunk = static_cast<size_t>(count);
    }
    bench.check.take(text, static_cast<size_t>(count));
    bench.lastArrival = now;
    if (bench.check.received >= bench.bytes) SetEvent(bench.done);
  }
  const int probe = bench.pendingProbe.load();
  if (probe >= 0 && bench.deliveredAt[probe] == 0) bench.deliveredAt[probe] = now;
  __real__Z13terminalWriteP6HWND__PKci(window, text, count);
}

int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(
        stderr,
        "usage: terminal-bench ingest|ingest-hidden|latency COM_NUMBER FAR_PORT BYTES|PROBES\n");
    return 2;
  }
  const std::string mode = argv[1];
  const int comNumber = atoi(argv[2]);
  bench.farPort = atoi(argv[3]);
  bench.done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (mode == "ingest" || mode == "ingest-hidden") {
    bench.bytes = strtoull(argv[4], nullptr, 10);
    return ingest(comNumber, mode == "ingest");
  }
  if (mode == "latency") {
    bench.probes = atoi(argv[4]);
    return latency(comNumber);
  }
  fprintf(stderr, "terminal-bench: unknown mode %s\n", mode.c_str());
  return 2;
}
