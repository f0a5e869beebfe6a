// The boot monitor sequences as data: the terminal line with its byte count,
// each command with its byte count, line end and pause, and the standard
// image of the two loads.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "maintenance/boot_monitor_sequences.h"

namespace {

struct ExpectedSend {
  std::string bytes;
  size_t count;
  uint32_t pauseMs;
};

struct SequenceRow {
  const char* name;
  const BootMonitorSequence& sequence;
  std::string terminalLine;
  size_t terminalCount;
  std::vector<ExpectedSend> sends;
  const char* imageName;
};

TEST(BootMonitorSequences, SendExactlyTheirCommandsWithTheirPauses) {
  const SequenceRow rows[] = {
      {"1100 load firmware",
       kLoadFirmwareSequence,
       "Loading firmware to controller ram\r\nPMON> ",
       42,
       {{"set hostport ethernet\n", 22, 500}, {"load 1000000\n", 13, 500}},
       "rtems-vovede.hex"},
      {"1110 run firmware",
       kRunFirmwareSequence,
       "Running firmware from controller ram\r\nPMON> ",
       44,
       {{"copy 81030000 80030000 300000\n", 30, 2000}, {"g 80030000\n", 11, 2000}, {"ve\n", 3, 0}},
       nullptr},
      {"1120 copy firmware",
       kCopyFirmwareSequence,
       "Copying firmware to controller flash\r\nPMON> ",
       44,
       {{"copy -f 81030000 b0000000 300000\n", 33, 0}},
       nullptr},
      {"1130 load FPGA image",
       kLoadFpgaImageSequence,
       "Loading FPGA image to controller ram\r\nPMON> ",
       44,
       {{"set hostport ethernet\n", 22, 500}, {"load 1000000\n", 13, 500}},
       "gatefab-vovede.hex"},
      {"1140 copy FPGA image",
       kCopyFpgaImageSequence,
       "Copying FPGA image to controller flash\r\nPMON> ",
       46,
       {{"copy -f 81030000 b0400000 300000\n", 33, 0}},
       nullptr},
      {"1300 reset flash config",
       kResetFlashConfigSequence,
       "Resetting controller config to factory default\r\nPMON> ",
       54,
       {{"fill 81000000 8100ffff ff\r", 26, 500}, {"copy -f 81000000 b03f0000 800\r", 30, 500}},
       nullptr},
  };
  for (const SequenceRow& row : rows) {
    EXPECT_EQ(std::string(row.sequence.terminalLine), row.terminalLine) << row.name;
    EXPECT_EQ(row.sequence.terminalLine.size(), row.terminalCount) << row.name;
    ASSERT_EQ(row.sequence.sends.size(), row.sends.size()) << row.name;
    for (size_t i = 0; i < row.sends.size(); ++i) {
      const BootMonitorSend& send = row.sequence.sends[i];
      EXPECT_EQ(std::string(send.bytes), row.sends[i].bytes) << row.name << " send " << i;
      EXPECT_EQ(send.bytes.size(), row.sends[i].count) << row.name << " send " << i;
      EXPECT_EQ(send.pauseAfterMs, row.sends[i].pauseMs) << row.name << " send " << i;
    }
    if (row.imageName == nullptr) {
      EXPECT_EQ(row.sequence.imageName, nullptr) << row.name;
    } else {
      EXPECT_STREQ(row.sequence.imageName, row.imageName) << row.name;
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
      EXPECT_EQ(send.bytes.find('\r'), std::string_view::npos) << send.bytes;
    }
  for (const BootMonitorSend& send : kResetFlashConfigSequence.sends) {
    EXPECT_EQ(send.bytes.back(), '\r') << send.bytes;
    EXPECT_EQ(send.bytes.find('\n'), std::string_view::npos) << send.bytes;
  }
}

}  // namespace
