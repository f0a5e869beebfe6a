// The boot monitor sequences as data: the terminal line with its byte count,
// each command with its byte count, line end and pause, and the standard
// image of the two loads.
#include <gtest/gtest.h>

#include <string>

#include "expect/boot_monitor.h"
#include "maintenance/boot_monitor_sequences.h"

namespace {

// The station's sequence that a menu command runs.
const BootMonitorSequence& stationSequence(int menuId) {
  // Menu ids 1100 to 1140 and 1300 each select one of the six station sequences, and each id
  // appears in exactly one case.
  switch (menuId) {
    case 1100:
      return kLoadFirmwareSequence;
    case 1110:
      return kRunFirmwareSequence;
    case 1120:
      return kCopyFirmwareSequence;
    case 1130:
      return kLoadFpgaImageSequence;
    case 1140:
      return kCopyFpgaImageSequence;
    case 1300:
      return kResetFlashConfigSequence;
  }
  // An id outside the switch records a non-fatal failure but still returns a real sequence, so the
  // caller's loop goes on and its comparisons fail loudly instead of reading through a missing
  // reference.
  ADD_FAILURE() << "no sequence of the station for menu command " << menuId;
  return kResetFlashConfigSequence;
}

TEST(BootMonitorSequences, SendExactlyTheirCommandsWithTheirPauses) {
  // ASSERT rather than EXPECT stops the test at once if the expected table no longer has six rows,
  // because the switch above covers only six ids.
  ASSERT_EQ(boot_monitor::commands().size(), 6u);
  for (const boot_monitor::Command& row : boot_monitor::commands()) {
    const BootMonitorSequence& sequence = stationSequence(row.menuId);
    EXPECT_EQ(std::string(sequence.terminalLine), row.terminalLine) << row.name;
    // The size is compared with a count kept separately in the expected row, so a byte total that
    // disagrees with its own text is caught even when the texts match.
    EXPECT_EQ(sequence.terminalLine.size(), row.terminalCount) << row.name;
    ASSERT_EQ(sequence.sends.size(), row.sends.size()) << row.name;
    for (size_t i = 0; i < row.sends.size(); ++i) {
      const BootMonitorSend& send = sequence.sends[i];
      EXPECT_EQ(std::string(send.bytes), row.sends[i].bytes) << row.name << " send " << i;
      EXPECT_EQ(send.bytes.size(), row.sends[i].count) << row.name << " send " << i;
      EXPECT_EQ(send.pauseAfterMs, row.sends[i].pauseMs) << row.name << " send " << i;
    }
    // The null case is compared by pointer; EXPECT_STREQ is used only when there is expected text.
    if (row.imageName == nullptr) {
      EXPECT_EQ(sequence.imageName, nullptr) << row.name;
    } else {
      EXPECT_STREQ(sequence.imageName, row.imageName) << row.name;
    }
  }
}

TEST(BootMonitorSequences, OnlyTheResetEndsItsCommandsInCarriageReturn) {
  const BootMonitorSequence* lineFeedSequences[] = {&kLoadFirmwareSequence, &kRunFirmwareSequence,
                                                    &kCopyFirmwareSequence, &kLoadFpgaImageSequence,
                                                    &kCopyFpgaImageSequence};
  for (const BootMonitorSequence* sequence : lineFeedSequences)
    for (const BootMonitorSend& send : sequence->sends) {
      EXPECT_EQ(send.bytes.back(), '\n') << send.bytes;
      // A carriage return anywhere in a line-feed send fails, not just one at the end, so "\r\n"
      // endings are rejected too.
      EXPECT_EQ(send.bytes.find('\r'), std::string_view::npos) << send.bytes;
    }
  for (const BootMonitorSend& send : kResetFlashConfigSequence.sends) {
    EXPECT_EQ(send.bytes.back(), '\r') << send.bytes;
    EXPECT_EQ(send.bytes.find('\n'), std::string_view::npos) << send.bytes;
  }
}

}  // namespace
