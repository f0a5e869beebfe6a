// The serial settings dialog's list entries and flow bits (see the header).
#include "serial/serial_settings_fields.h"

#include <cstddef>

#include "res/serial_settings_ids.h"
#include "serial/line_settings.h"

namespace {

// "56k" stands for 56000, not 57600.
const uint32_t kBaudValues[] = {110,   300,   600,   1200,  2400,   4800,  9600,
                                14400, 19200, 38400, 56000, 128000, 256000};
// In the list's order None, Even, Odd, Mark, Space; the values are the DCB's
// parity codes (odd 1, even 2).
const uint32_t kParityValues[] = {0, 2, 1, 3, 4};
// "1", "1.5", "2" as the DCB's stop-bit codes.
const uint32_t kStopBitsValues[] = {0, 1, 2};

}  // namespace

template <size_t count>
constexpr int countOf(const uint32_t (&)[count]) {
  return static_cast<int>(count);
}

const StringTableList kBaudEntries = {IDS_BAUD_FIRST, kBaudValues, countOf(kBaudValues)};
const StringTableList kParityEntries = {IDS_PARITY_FIRST, kParityValues, countOf(kParityValues)};
const StringTableList kStopBitsEntries = {IDS_STOP_BITS_FIRST, kStopBitsValues,
                                          countOf(kStopBitsValues)};

uint8_t flowControlFromBoxes(bool dtrDsr, bool rtsCts, bool xonXoff) {
  return static_cast<uint8_t>((dtrDsr ? kFlowDtrDsr : 0) | (rtsCts ? kFlowRtsCts : 0) |
                              (xonXoff ? kFlowXonXoff : 0));
}
