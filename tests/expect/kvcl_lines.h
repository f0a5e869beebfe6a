// KVCL lines the station is expected to send, shared by the native, Windows and
// end-to-end tests. They are written out here from the documented texts, not
// taken from the station's own line builder (src/production/kvcl_lines), so
// that a fault there shows in the tests.
#pragma once

#include <string>

namespace kvcl_lines {

// The DAC test pattern of one axis: its definition (39 bytes for axes 1..8)
// and its start (16 bytes).
inline std::string dacPatternDefinition(int axis) {
  const std::string a = std::to_string(axis);
  return "md" + a + "00," + a + "wc16384,wa10," + a + "wc49152,wa10,jr-4\r";
}
inline std::string dacPatternStart(int axis) {
  const std::string a = std::to_string(axis);
  return a + "mn,gt" + a + "00,ar" + a + "01\r";
}

// Starting the DAC test: a pattern definition for each axis 1..8, then a
// pattern start for each, in that order.
inline std::string dacPatternStart() {
  std::string lines;
  for (int n = 1; n <= 8; ++n) lines += dacPatternDefinition(n);
  for (int n = 1; n <= 8; ++n) lines += dacPatternStart(n);
  return lines;
}

// Opening the digital pot dialog: all eight pots centred, in two lines.
constexpr char kPotCentreLow[] = "1wc32768,2wc32768,3wc32768,4wc32768\r";
constexpr char kPotCentreHigh[] = "5wc32768,6wc32768,7wc32768,8wc32768\r";
inline std::string potCentreLines() { return std::string(kPotCentreLow) + kPotCentreHigh; }

}  // namespace kvcl_lines
