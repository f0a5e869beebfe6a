// The controller's serial console on a pseudo-terminal: opens the pty in
// raw mode, keeps a slave fd of its own so the station can close and reopen
// the port freely, keeps an optional stable symlink to the slave, records
// every byte received with its time, and feeds them to the dialogue.
#pragma once

#include <string>
#include <thread>

#include "controller.h"

namespace vctl {

struct PtyConsole {
  int masterFd = -1;
  std::string linkPath;
  std::thread thread;
};

// Line settings as the slave's termios holds them (set by the station
// through SetCommState under Wine).
struct LineSettings {
  long baud = 0;
  int dataBits = 8;
  std::string parity = "none";  // none, odd, even, mark, space
  int stopBits = 1;
};

// Opens the pty (and the symlink when linkPath is not empty); fills
// ctl.ptyPath and ctl.slaveFd. False with *error on failure.
bool openPtyConsole(Controller& ctl, PtyConsole& pty, const std::string& linkPath,
                    std::string* error);

// Starts the console thread.
void startPtyConsole(Controller& ctl, PtyConsole& pty);

// Joins the thread (ctl.stopFd must have fired), closes the pty and removes
// the symlink if it still points at our slave.
void closePtyConsole(Controller& ctl, PtyConsole& pty);

// Reads the line settings from a tty fd.
LineSettings readLineSettings(int ttyFd);

// "baud=38400 data=8 parity=none stop=1"
std::string lineSettingsText(const LineSettings& s);

}  // namespace vctl
