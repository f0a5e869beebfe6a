// Line assembly for the console: echo, backspace, Ctrl-C, and line ends
// (CR, LF, and the pairs CR LF / LF CR counted once).
#include "console_dialogue.h"

#include <cstdio>

namespace vctl {

namespace {

std::string runLine(Controller& ctl, const std::string& line) {
  ControllerState& st = ctl.state;
  std::string out;
  if (st.mode == Mode::BootMonitor && st.loadWaiting) {
    st.loadWaiting = false;
    addEvent(ctl, "load cancelled by a typed line");
    out += "load cancelled: no image arrived; type 'load 1000000' to wait again\r\n";
    if (line.find_first_not_of(" \t") == std::string::npos) return out + kBootPrompt;
  }
  if (st.mode == Mode::BootMonitor) return out + bootMonitorLine(ctl, line);
  return out + firmwareLine(ctl, line);
}

}  // namespace

std::string feedConsole(Controller& ctl, const std::string& bytes) {
  if (ctl.faults.consoleSilent) return "";
  ConsoleSession& cs = ctl.console;
  std::string out;
  for (char c : bytes) {
    if (c == '\r' || c == '\n') {
      if (cs.lastLineEnd != 0 && c != cs.lastLineEnd) {
        cs.lastLineEnd = 0;  // second half of CR LF or LF CR
        continue;
      }
      cs.lastLineEnd = c;
      std::string line = cs.line;
      cs.line.clear();
      out += "\r\n";
      out += runLine(ctl, line);
      continue;
    }
    cs.lastLineEnd = 0;
    if (c == '\b' || c == 0x7f) {
      if (!cs.line.empty()) {
        cs.line.pop_back();
        out += "\b \b";
      }
    } else if (c == 0x03) {  // Ctrl-C: drop the line, stop waiting
      cs.line.clear();
      if (ctl.state.mode == Mode::BootMonitor && ctl.state.loadWaiting) {
        ctl.state.loadWaiting = false;
        addEvent(ctl, "load cancelled by Ctrl-C");
      }
      out += "^C\r\n";
      out += ctl.state.mode == Mode::BootMonitor ? kBootPrompt : kFirmwarePrompt;
    } else if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') {
      if (cs.line.size() < kMaxConsoleLine) {
        cs.line += c;
        out += c;
      } else {
        out += '\a';  // line full: ring instead of losing silently
      }
    }
    // Other control bytes are ignored.
  }
  return out;
}

std::string bootMonitorBanner() {
  return "\r\nPMON boot monitor, VYR-ETH (virtual controller)\r\n"
         "Type 'help' for the commands.\r\n";
}

std::string firmwareBanner(const std::string& version, uint32_t address) {
  char addr[16];
  snprintf(addr, sizeof addr, "%08x", address);
  return std::string("Starting firmware at ") + addr + "\r\n" + "RTEMS VYR-ETH firmware " +
         version + " running; type KVCL commands, e.g. ve\r\n" + kFirmwarePrompt;
}

}  // namespace vctl
