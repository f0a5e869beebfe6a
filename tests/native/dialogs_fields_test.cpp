// The dialogs' platform-free fields: the KVAPI ID read with strtol's base-10
// rules and clamped to 32 bits, and the flow-control bits rebuilt from the
// serial settings dialog's three boxes.
#include <gtest/gtest.h>

#include <cstdint>

#include "app/options_fields.h"
#include "res/serial_settings_ids.h"
#include "serial/serial_settings_fields.h"

namespace {

TEST(OptionsFields, ControllerIdReadsLikeStrtolInBaseTen) {
  const struct {
    const char* name;
    const char* text;
    int32_t id;
  } rows[] = {
      {"empty", "", 0},
      {"digits", "42", 42},
      {"letters after digits", "12abc", 12},
      {"space and minus", " -3", -3},
      {"plus sign", "+7", 7},
      {"tab and newline before", "\t\n5", 5},
      {"no digits", "abc", 0},
      {"sign alone", "-", 0},
      {"space inside", "1 2", 1},
      {"leading zeros stay decimal", "010", 10},
      {"hex prefix reads as 0", "0x10", 0},
      {"largest", "2147483647", INT32_MAX},
      {"smallest", "-2147483648", INT32_MIN},
      {"above the range", "2147483648", INT32_MAX},
      {"below the range", "-2147483649", INT32_MIN},
      {"far above", "99999999999999999999999", INT32_MAX},
      {"far below", "-99999999999999999999999", INT32_MIN},
  };
  for (const auto& row : rows) EXPECT_EQ(controllerIdFromText(row.text), row.id) << row.name;
}

TEST(SerialSettingsFields, FlowBitsAreRebuiltFromTheThreeBoxes) {
  const struct {
    const char* name;
    bool dtrDsr, rtsCts, xonXoff;
    uint8_t flow;
  } rows[] = {
      {"none ticked", false, false, false, 0},
      {"DTR/DSR", true, false, false, 1},
      {"RTS/CTS", false, true, false, 2},
      {"XON/XOFF", false, false, true, 4},
      {"DTR/DSR and XON/XOFF", true, false, true, 5},
      {"all three", true, true, true, 7},
  };
  for (const auto& row : rows)
    EXPECT_EQ(flowControlFromBoxes(row.dtrDsr, row.rtsCts, row.xonXoff), row.flow) << row.name;
}

// Each list's texts take the ids from its first in steps of 10: no two lists
// and no control of the dialog share one.
TEST(SerialSettingsFields, StringTableListsTakeIdsOfTheirOwn) {
  const struct {
    const char* name;
    const StringTableList& list;
    int firstId;
    int count;
  } rows[] = {
      {"baud rates", kBaudEntries, IDS_BAUD_FIRST, 13},
      {"parity", kParityEntries, IDS_PARITY_FIRST, 5},
      {"stop bits", kStopBitsEntries, IDS_STOP_BITS_FIRST, 3},
  };
  int previousLastId = IDC_DISPLAY_ERRORS;  // the dialog's last control
  for (const auto& row : rows) {
    EXPECT_EQ(row.list.firstStringId, row.firstId) << row.name;
    EXPECT_EQ(row.list.count, row.count) << row.name;
    EXPECT_GT(row.firstId, previousLastId) << row.name << ": after the ids before it";
    previousLastId = row.firstId + kStringIdStep * (row.count - 1);
  }
}

}  // namespace
