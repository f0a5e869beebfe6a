// What a harness does when an invariant breaks: one line on stderr naming
// the check and where it is, then abort(), which libFuzzer records as a
// crash with the input that caused it.
#pragma once

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition, what)                                                      \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "invariant broken at %s:%d: %s\n", __FILE__, __LINE__, what); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

// The same, naming the check by its own text.
#define FUZZ_EXPECT(condition) FUZZ_CHECK(condition, #condition)
