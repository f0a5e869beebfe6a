// The controller command-language (KVCL) lines that the production commands
// type down the serial line, free of the platform. Lines end in CR and carry
// no terminating zero on the wire: send size() bytes (or sizeof - 1 of the
// fixed ones).
#pragma once

#include <string>

// DAC test pattern, axes 1..8: a pattern definition (39 bytes) and a pattern
// start (16 bytes) per axis, and the line that stops every pattern.
constexpr int kDacTestAxes = 8;
std::string dacPatternDefinitionLine(int axis);
std::string dacPatternStartLine(int axis);
constexpr char kDacTestStopLine[] = "wc,et\r";

// DAC offset dialog: step buttons 0..6 (UP/DOWN by 10, 5 and 1 count, then
// zero offset) for an axis 1..12; an empty line for any other button.
constexpr int kDacOffsetButtons = 7;
std::string dacOffsetLine(int axis, int button);
constexpr char kDacOffsetStoreLine[] = "0nd0\r";  // keep the offsets; the controller resets
constexpr char kDacOffsetAbandonLine[] = "ve\r";

// Digital pot dialog: step buttons 0..5 for a channel 1..8; an empty line for
// any other button. The group captioned "10 counts" steps by 50 and the one
// captioned "5 counts" by 10.
constexpr int kPotButtons = 6;
std::string potStepLine(int channel, int button);
constexpr char kPotCentreLineLow[] = "1wc32768,2wc32768,3wc32768,4wc32768\r";
constexpr char kPotCentreLineHigh[] = "5wc32768,6wc32768,7wc32768,8wc32768\r";
constexpr char kPotResetStepLine[] = "0SO0\r";
constexpr char kPotWriteProtectLine[] = "wc\r";

// BRK-310 board test: the macro uploaded to the controller, then run.
constexpr char kBrk310TestFile[] = "5084_310_test.vyr1";
constexpr char kBrk310RemoteFolder[] = "/home/user";
constexpr char kBrk310RunLine[] = "ec\"5084_310_test.vyr1\"\r";
constexpr char kBrk310StartLine[] = "mc150,mc250,mc350,mc450\r";
