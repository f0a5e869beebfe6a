// The serial line's settings as the port is given them, computed from the
// stored settings without the platform: the write time-out per byte, the
// bound on the wait for a write and the judgement of its end, the members of
// the line settings block (DCB) that the station overwrites, and the text of
// a transfer error report.
#pragma once

#include <cstdint>
#include <string>

// Milliseconds per byte of the write time-out: 19200 / baud in integer
// division (174 at 110 baud, 0 at 38400 and above). A baud rate of 0 gives 0
// instead of dividing by it.
uint32_t writeTimeoutMultiplier(uint32_t baudRate);

// How long the station waits for a write of `byteCount` bytes before it
// cancels it: 2 s plus the bytes' time on the line at `baudRate`, counting 12
// bits a byte (the longest frame), rounded up. On a line held by its
// handshake (`lineHeld`: a write has run out its bound and none has completed
// since) the slack is 250 ms instead, so a command of many lines does not
// freeze the window for the full slack at every line; the bytes' own time
// stays, so a line that moves again is never cut off. A baud rate of 0
// counts as 110, the slowest the station offers. Never INFINITE.
constexpr uint32_t kWriteWaitSlackMs = 2000;
constexpr uint32_t kHeldLineSlackMs = 250;
uint32_t writeWaitLimitMs(uint32_t baudRate, uint32_t byteCount, bool lineHeld);

// Whether the line counts as held after a write's end (`reportCode` as
// writeReportCode gives it): a write that ran out its bound and did not send
// every byte makes it held, a write that sent every byte ends that, and any
// other end (a failure at once, a write the port ended short by itself)
// leaves it as it was.
bool lineHeldAfterWrite(bool heldBefore, bool ranOutBound, uint32_t reportCode);

// The code a write that ended short is reported with: the system's
// ERROR_TIMEOUT, since a port ends a write short when its write time-out runs
// out.
constexpr uint32_t kShortWriteCode = 1460;

// The code to report for a write's end, 0 when it sent every byte: the
// system's error when it failed (at once or after it was pending),
// kShortWriteCode when it succeeded with fewer bytes than asked.
uint32_t writeReportCode(bool succeeded, uint32_t systemError, uint32_t asked, uint32_t written);

// Flow-control bits of the stored setting, as ticked in the settings dialog.
constexpr uint8_t kFlowDtrDsr = 1;
constexpr uint8_t kFlowRtsCts = 2;
constexpr uint8_t kFlowXonXoff = 4;

// The DCB members the station sets; all others keep the port's values.
struct LineSettings {
  uint32_t baudRate;
  uint8_t byteSize;
  uint8_t parity;    // 0 none, 1 odd, 2 even, 3 mark, 4 space
  uint8_t stopBits;  // 0 one, 1 one and a half, 2 two
  bool binary;
  bool parityCheck;
  bool outxDsrFlow;
  uint8_t dtrControl;  // 1 enable, 2 handshake
  bool outxCtsFlow;
  uint8_t rtsControl;  // 1 enable, 2 handshake
  bool outX;
  bool inX;
  uint16_t xonLimit;
  uint16_t xoffLimit;
  char xonChar;
  char xoffChar;
};

LineSettings lineSettingsFor(uint32_t baudRate, uint8_t byteSize, uint8_t parity, uint8_t stopBits,
                             uint8_t flowControl);

// "<Com Error 0x" + code in lower-case hex without leading zeros + ">".
std::string comErrorText(uint32_t code);
