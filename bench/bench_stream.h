// The byte stream of the terminal figures: numbered lines that tell by
// themselves whether anything was lost. Line n is its number in eight digits,
// a blank, 69 letters that depend on n, then CR LF: 80 bytes, of which 78
// glyphs, so a line never wraps on the 80-column screen. A check follows a
// received stream byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bench_stream {

constexpr int kStreamLineBytes = 80;
constexpr int kStreamGlyphs = 78;

// The byte at `index` of the stream.
inline char streamByte(uint64_t index) {
  const uint64_t line = index / kStreamLineBytes;
  const int column = static_cast<int>(index % kStreamLineBytes);
  if (column < 8) {
    uint64_t digits = line;
    for (int i = 7; i > column; --i) digits /= 10;
    return static_cast<char>('0' + digits % 10);
  }
  if (column == 8) return ' ';
  if (column == 78) return '\r';
  if (column == 79) return '\n';
  return static_cast<char>('A' + (line + column) % 26);
}

inline void fillStream(uint64_t first, char* out, size_t count) {
  for (size_t i = 0; i < count; ++i) out[i] = streamByte(first + i);
}

// Compares what arrives, in order, with the stream.
struct StreamCheck {
  uint64_t received = 0;
  uint64_t wrong = 0;
  uint64_t firstWrong = UINT64_MAX;

  void take(const char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i, ++received) {
      if (bytes[i] == streamByte(received)) continue;
      if (wrong++ == 0) firstWrong = received;
    }
  }
};

}  // namespace bench_stream
