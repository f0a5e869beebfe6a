// The six boot monitor sequences. Addresses and sizes are the monitor's own
// hexadecimal numbers, sent as written. The firmware and FPGA commands end
// in a line feed, the configuration reset's in a carriage return.
#include "maintenance/boot_monitor_sequences.h"

using namespace std::string_view_literals;

const BootMonitorSequence kLoadFirmwareSequence = {
    "Loading firmware to controller ram\r\nPMON> "sv,
    {{"set hostport ethernet\n"sv, 500}, {"load 1000000\n"sv, 500}},
    "rtems-vovede.hex"};

// "ve" reaches the firmware just started by "g".
const BootMonitorSequence kRunFirmwareSequence = {
    "Running firmware from controller ram\r\nPMON> "sv,
    {{"copy 81030000 80030000 300000\n"sv, 2000}, {"g 80030000\n"sv, 2000}, {"ve\n"sv, 0}},
    nullptr};

const BootMonitorSequence kCopyFirmwareSequence = {
    "Copying firmware to controller flash\r\nPMON> "sv,
    {{"copy -f 81030000 b0000000 300000\n"sv, 0}},
    nullptr};

const BootMonitorSequence kLoadFpgaImageSequence = {
    "Loading FPGA image to controller ram\r\nPMON> "sv,
    {{"set hostport ethernet\n"sv, 500}, {"load 1000000\n"sv, 500}},
    "gatefab-vovede.hex"};

const BootMonitorSequence kCopyFpgaImageSequence = {
    "Copying FPGA image to controller flash\r\nPMON> "sv,
    {{"copy -f 81030000 b0400000 300000\n"sv, 0}},
    nullptr};

const BootMonitorSequence kResetFlashConfigSequence = {
    "Resetting controller config to factory default\r\nPMON> "sv,
    {{"fill 81000000 8100ffff ff\r"sv, 500}, {"copy -f 81000000 b03f0000 800\r"sv, 500}},
    nullptr};
