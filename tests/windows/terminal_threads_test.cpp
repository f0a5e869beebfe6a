// terminalWrite from several threads at once, as the window thread and the
// serial reader thread do: the writes never interleave or break the screen,
// the paint runs alongside them, and a writing thread never waits for the
// window thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "support/terminal_window.h"

using terminal_window::TerminalWindow;

namespace {

constexpr int kWriters = 4;
constexpr int kWritesEach = 3000;
constexpr int kLineLength = 20;
constexpr DWORD kTimeLimitMs = 30000;

// What anyone holding the lock must find, as the paint does. Each write is
// one line of a thread's letter at the start of the next row, so every row
// is blank or one whole such line, no blank row lies between lines once the
// screen is full, and the cursor stands at the end of the last line.
testing::AssertionResult screenIntact(const AppState& state) {
  if (state.terminal.cursorRow < 0 || state.terminal.cursorRow > kScreenRows - 2)
    return testing::AssertionFailure() << "cursor row " << state.terminal.cursorRow;
  if (state.terminal.cursorColumn != 0 && state.terminal.cursorColumn != kLineLength)
    return testing::AssertionFailure() << "cursor column " << state.terminal.cursorColumn;
  const std::string blank(kScreenColumns, ' ');
  const bool full = state.terminal.screen[0] != ' ';
  for (int row = 0; row < kScreenRows; ++row) {
    const std::string text(state.terminal.screen + row * kScreenColumns, kScreenColumns);
    if (text == blank && (!full || row == kScreenRows - 1)) continue;
    const char letter = text[0];
    if (row == kScreenRows - 1 || letter < 'A' || letter >= 'A' + kWriters ||
        text != std::string(kLineLength, letter) + blank.substr(kLineLength))
      return testing::AssertionFailure() << "row " << row << ": \"" << text << "\"";
  }
  return testing::AssertionSuccess();
}

TEST(TerminalThreads, WritesFromSeveralThreadsNeverInterleave) {
  TerminalWindow window(900, 900);
  AppState& state = window.state();
  setupTerminalFont(window.hwnd());
  window.pump();

  std::atomic<int> ready{0}, finished{0};
  std::vector<std::thread> writers;
  for (int t = 0; t < kWriters; ++t) {
    writers.emplace_back([&, t] {
      // The line is written over itself many times: longer writes overlap
      // more often when they are not serialised.
      const std::string letters(kLineLength, static_cast<char>('A' + t));
      std::string line = "\r\n" + letters;
      for (int i = 0; i < 30; ++i) line += "\r" + letters;
      ++ready;
      while (ready < kWriters) std::this_thread::yield();  // all start together
      for (int i = 0; i < kWritesEach; ++i)
        terminalWrite(window.hwnd(), line.data(), static_cast<int>(line.size()));
      ++finished;
    });
  }
  // Meanwhile this thread, which owns the window, checks and paints.
  const DWORD start = GetTickCount();
  testing::AssertionResult intact = testing::AssertionSuccess();
  for (unsigned turn = 0; intact && finished < kWriters && GetTickCount() - start < kTimeLimitMs;
       ++turn) {
    if (turn % 64 == 0) window.pump();
    {
      std::lock_guard<std::mutex> lock(state.terminalLock);
      intact = screenIntact(state);
    }
    std::this_thread::yield();
  }
  for (std::thread& writer : writers) writer.join();
  ASSERT_TRUE(intact) << "while the writers ran";
  ASSERT_EQ(finished, kWriters) << "writers did not finish within " << kTimeLimitMs << " ms";
  EXPECT_TRUE(screenIntact(state));
  EXPECT_EQ(state.terminal.cursorRow, kScreenRows - 2);
  EXPECT_EQ(state.terminal.cursorColumn, kLineLength);
}

// The paint copies the screen under the record's lock; a write must wait
// for it rather than change the screen meanwhile.
TEST(TerminalThreads, WriteWaitsWhileTheLockIsHeld) {
  TerminalWindow window(900, 900);
  AppState& state = window.state();
  std::atomic<bool> written{false};
  std::thread writer;
  {
    std::lock_guard<std::mutex> lock(state.terminalLock);
    writer = std::thread([&] {
      terminalWrite(window.hwnd(), "x", 1);
      written = true;
    });
    Sleep(200);
    EXPECT_FALSE(written);
    EXPECT_EQ(state.terminal.screen[0], ' ');
  }
  writer.join();
  EXPECT_EQ(state.terminal.screen[0], 'x');
}

struct ReaderWork {
  HWND window;
  int chunks;
};

DWORD WINAPI writeLikeTheReader(LPVOID parameter) {
  const ReaderWork& work = *static_cast<ReaderWork*>(parameter);
  // 80-byte chunks as the port delivers them, with every control character.
  std::string chunk = "line of text\r\n\a tab\there\bX ";
  chunk.resize(80, '.');
  for (int i = 0; i < work.chunks; ++i) terminalWrite(work.window, chunk.data(), 80);
  return 0;
}

TEST(TerminalThreads, ReaderNeverWaitsForTheWindowThread) {
  TerminalWindow window(900, 900);
  AppState& state = window.state();
  setupTerminalFont(window.hwnd());
  state.port.connected = true;  // with the caret up, as while connected
  showTerminalCaret(window.hwnd());
  window.pump();

  // The window thread waits for the writer without handling any message,
  // as disconnect does for the reader thread.
  ReaderWork work{window.hwnd(), 3000};
  HANDLE writer = CreateThread(nullptr, 0, writeLikeTheReader, &work, 0, nullptr);
  ASSERT_NE(writer, nullptr);
  const DWORD waited = WaitForSingleObject(writer, 10000);
  // Should it be stuck on this thread, serve it so it ends before the window.
  for (DWORD start = GetTickCount();
       WaitForSingleObject(writer, 10) == WAIT_TIMEOUT && GetTickCount() - start < kTimeLimitMs;)
    window.pump();
  CloseHandle(writer);
  EXPECT_EQ(waited, WAIT_OBJECT_0) << "the writing thread waited for the window thread";

  std::lock_guard<std::mutex> lock(state.terminalLock);
  EXPECT_GE(state.terminal.cursorRow, 0);
  EXPECT_LE(state.terminal.cursorRow, kScreenRows - 2);
  EXPECT_GE(state.terminal.cursorColumn, 0);
  EXPECT_LE(state.terminal.cursorColumn, kScreenColumns - 1);
  EXPECT_EQ(std::string(state.terminal.screen + (kScreenRows - 1) * kScreenColumns, kScreenColumns),
            std::string(kScreenColumns, ' '));
}

}  // namespace
