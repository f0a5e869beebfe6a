// Serial line settings computed from the stored settings (see the header).
#include "serial/line_settings.h"

#include <cstdio>

uint32_t writeTimeoutMultiplier(uint32_t baudRate) { return baudRate == 0 ? 0 : 19200 / baudRate; }

uint32_t writeWaitLimitMs(uint32_t baudRate, uint32_t byteCount, bool lineHeld) {
  const uint64_t baud = baudRate == 0 ? 110 : baudRate;
  const uint64_t lineMs = (uint64_t{byteCount} * 12 * 1000 + baud - 1) / baud;
  const uint64_t limit = (lineHeld ? kHeldLineSlackMs : kWriteWaitSlackMs) + lineMs;
  return limit < 0xFFFFFFFEu ? static_cast<uint32_t>(limit) : 0xFFFFFFFEu;  // never INFINITE
}

bool lineHeldAfterWrite(bool heldBefore, bool ranOutBound, uint32_t reportCode) {
  if (reportCode == 0) return false;
  return ranOutBound || heldBefore;
}

uint32_t writeReportCode(bool succeeded, uint32_t systemError, uint32_t asked, uint32_t written) {
  if (!succeeded) return systemError;
  return written < asked ? kShortWriteCode : 0;
}

LineSettings lineSettingsFor(uint32_t baudRate, uint8_t byteSize, uint8_t parity, uint8_t stopBits,
                             uint8_t flowControl) {
  const bool dtrDsr = (flowControl & kFlowDtrDsr) != 0;
  const bool rtsCts = (flowControl & kFlowRtsCts) != 0;
  LineSettings line = {};
  line.baudRate = baudRate;
  line.byteSize = byteSize;
  line.parity = parity;
  line.stopBits = stopBits;
  line.binary = true;
  line.parityCheck = true;
  line.outxDsrFlow = dtrDsr;
  line.dtrControl = dtrDsr ? 2 : 1;
  // The RTS/CTS setting drives only the RTS line; CTS is never watched.
  line.outxCtsFlow = false;
  line.rtsControl = rtsCts ? 2 : 1;
  // XON/XOFF characters and limits are set, software flow control stays off.
  line.outX = false;
  line.inX = false;
  line.xonLimit = 100;
  line.xoffLimit = 100;
  line.xonChar = 0x11;
  line.xoffChar = 0x13;
  return line;
}

std::string comErrorText(uint32_t code) {
  char text[32];
  std::snprintf(text, sizeof text, "<Com Error 0x%x>", static_cast<unsigned>(code));
  return text;
}
