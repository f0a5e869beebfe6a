// The firmware's console: KVCL lines with the commands the station sends —
// ve, the DAC pattern (md, wc, wa, jr, mn, gt, ar, et), output offsets (nd;
// 0nd0 stores them and resets), digital pots (SO, wc; 0SO0 then wc
// write-protects), ec"file" and mc.
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "console_dialogue.h"
#include "kvcl_parser.h"

namespace vctl {

namespace {

// Every console reply line ends in CR LF, so each piece of output is built through this.
std::string line(const std::string& text) { return text + "\r\n"; }

// Echoes the command's own text so the operator sees which part of a multi-command line failed;
// every caller also sets stop, so nothing later on the line runs.
std::string errorLine(const KvclCommand& cmd, const std::string& why) {
  return line("error: " + cmd.text + ": " + why);
}

// Example: clampLong(9, 0, 5) gives 5 and clampLong(-3, 0, 5) gives 0; it expects lo <= hi.
long clampLong(long v, long lo, long hi) { return std::max(lo, std::min(hi, v)); }

// Accepts only a single name directly inside /home/user: no slash, not "." or "..", and no NUL, so
// runEc cannot reach outside that folder.
bool validFileName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name != "." && name != ".." &&
         name.find('\0') == std::string::npos;
}

// Axes a macro body drives with wc (the DAC pattern's channels).
std::set<int> axesOfMacro(const std::string& body) {
  // Only wc with an axis in 1..kOffsetAxes counts: for the body "1wc16384,wa10,3wc0" the set is
  // {1, 3}, and repeated axes collapse into one.
  std::set<int> axes;
  for (const KvclCommand& c : parseKvclLine(body))
    if (c.mnemonic == "wc" && c.hasAxis && c.axis >= 1 && c.axis <= kOffsetAxes)
      axes.insert(c.axis);
  return axes;
}

// Gives "1:0 2:-5 ..." and skips index 0, because the array is indexed by axis number.
std::string offsetsText(const std::array<long, kOffsetAxes + 1>& offsets) {
  std::string s;
  for (int a = 1; a <= kOffsetAxes; ++a)
    s += (a > 1 ? " " : "") + std::to_string(a) + ":" + std::to_string(offsets[a]);
  return s;
}

struct LineResult {
  std::string out;
  bool stop = false;   // rest of the line is not run
  bool reset = false;  // controller went back to the boot monitor
};

// Three cases by axis: axis 0 stores and resets, 1..kOffsetAxes steps one offset, and anything
// above is refused.
void runNd(Controller& ctl, const KvclCommand& c, LineResult& r) {
  ControllerState& st = ctl.state;
  if (!c.hasAxis || !c.hasNumber) {
    r.out += errorLine(c, "write an axis (1-12) in front and a step after, e.g. 3nd-5");
    r.stop = true;
    return;
  }
  if (c.axis == 0) {
    if (c.number != 0) {
      r.out += errorLine(c, "only 0nd0 is allowed on axis 0 (store offsets and reset)");
      r.stop = true;
      return;
    }
    // Only this copies the live offsets into storedOffsets; stepping with nd changes the live
    // value alone.
    st.storedOffsets = st.offsets;
    addEvent(ctl, "offsets stored " + offsetsText(st.offsets));
    r.out += line("Offsets stored in flash: " + offsetsText(st.offsets));
    r.out += line("Resetting controller...");
    // The boot monitor banner and boot prompt replace the firmware prompt; the reset flag tells
    // firmwareLine not to append it.
    enterBootMonitor(ctl);
    st.resets++;
    r.out += bootMonitorBanner();
    r.out += kBootPrompt;
    r.reset = true;
    r.stop = true;
    return;
  }
  if (c.axis > kOffsetAxes) {
    r.out += errorLine(c, "axis must be 1 to 12");
    r.stop = true;
    return;
  }
  long& off = st.offsets[c.axis];
  // A step of 0 zeroes the offset instead of adding; otherwise the step is relative, so offset 10
  // with 3nd-5 becomes 5, and the sum is clamped to plus or minus kOffsetLimit.
  off = c.number == 0 ? 0 : clampLong(off + c.number, -kOffsetLimit, kOffsetLimit);
  r.out += line("axis " + std::to_string(c.axis) + " offset " + std::to_string(off));
}

void runSo(Controller& ctl, const KvclCommand& c, LineResult& r) {
  ControllerState& st = ctl.state;
  if (!c.hasAxis || !c.hasNumber) {
    r.out += errorLine(c, "write a channel (1-8) in front and a step after, e.g. 3SO10");
    r.stop = true;
    return;
  }
  if (c.axis == 0) {
    if (c.number != 0) {
      r.out +=
          errorLine(c, "only 0SO0 is allowed on channel 0 (write-protect the E2POTs, then wc)");
      r.stop = true;
      return;
    }
    // Protection is only requested here and takes effect on the next bare wc (runWc), so 0SO0 on
    // its own leaves the pots writable.
    st.potProtectRequested = true;
    r.out += line("E2POT write protect requested; send wc to finish");
    return;
  }
  if (c.axis > kPotChannels) {
    r.out += errorLine(c, "channel must be 1 to 8");
    r.stop = true;
    return;
  }
  // While the pots are protected, relative SO steps are refused; an absolute wc on a channel lifts
  // the protection.
  if (st.potsWriteProtected) {
    r.out += errorLine(c, "the E2POTs are write-protected; send " + std::to_string(c.axis) +
                              "wc32768 first to enable writing");
    r.stop = true;
    return;
  }
  long& pot = st.pots[c.axis];
  // Relative step clamped to 0..kPotMax, so a pot already near kPotMax stops at kPotMax instead of
  // going past it.
  pot = clampLong(pot + c.number, 0, kPotMax);
  r.out += line("channel " + std::to_string(c.axis) + " pot " + std::to_string(pot));
}

void runWc(Controller& ctl, const KvclCommand& c, LineResult& r) {
  ControllerState& st = ctl.state;
  // A bare wc, with neither channel nor value, completes a pending 0SO0; with nothing pending it
  // changes nothing and prints nothing.
  if (!c.hasAxis && !c.hasNumber) {
    if (st.potProtectRequested) {
      st.potProtectRequested = false;
      st.potsWriteProtected = true;
      addEvent(ctl, "pots write-protected");
      r.out += line("E2POTs write-protected");
    }
    return;
  }
  if (!c.hasAxis || !c.hasNumber || c.axis < 1 || c.axis > kPotChannels) {
    r.out += errorLine(c, "write a channel (1-8) in front and a value after, e.g. 1wc32768");
    r.stop = true;
    return;
  }
  if (c.number < 0 || c.number > kPotMax) {
    r.out += errorLine(c, "value must be 0 to 65535");
    r.stop = true;
    return;
  }
  // An absolute write also drops the protection and any pending request, so the sequence 0SO0,
  // 1wc5, wc ends with the pots writable.
  st.pots[c.axis] = c.number;
  st.potsWriteProtected = false;
  st.potProtectRequested = false;
  r.out += line("channel " + std::to_string(c.axis) + " set to " + std::to_string(c.number));
}

void runEc(Controller& ctl, const KvclCommand& c, LineResult& r) {
  if (!c.hasText || !validFileName(c.argText)) {
    r.out += errorLine(c, "give a macro file name in quotes, e.g. ec\"5084_310_test.vyr1\"");
    r.stop = true;
    return;
  }
  std::string path = ctl.root + "/home/user/" + c.argText;
  std::ifstream in(path, std::ios::binary);
  struct stat sb {};
  // The name must open and stat as a regular file, so a folder of that name is refused as well.
  if (!in || stat(path.c_str(), &sb) != 0 || !S_ISREG(sb.st_mode)) {
    r.out += errorLine(c, "no file " + c.argText + " in /home/user; upload it by FTP first");
    r.stop = true;
    return;
  }
  int lines = 0;
  std::string l;
  while (std::getline(in, l)) ++lines;
  ctl.state.macroFilesRun.push_back(c.argText);
  addEvent(ctl, "macro file run " + c.argText);
  r.out += line("Running macro file " + c.argText + " (" + std::to_string(lines) + " lines)");
}

// Runs cmds[i]; it gets the whole vector and the index because md takes every later command on the
// line as its body.
void runCommand(Controller& ctl, const std::vector<KvclCommand>& cmds, size_t i, LineResult& r) {
  ControllerState& st = ctl.state;
  const KvclCommand& c = cmds[i];
  // A parse error stops the line before any later command runs.
  if (!c.error.empty()) {
    r.out += errorLine(c, c.error);
    r.stop = true;
    return;
  }
  const std::string& m = c.mnemonic;
  if (m == "ve") {
    r.out += line("VYR-ETH RTEMS firmware version " + st.runningVersion);
  } else if (m == "md") {
    if (c.hasAxis || !c.hasNumber || c.number < 0) {
      r.out += errorLine(c, "give the macro label after md, e.g. md100,1wc16384,wa10,jr-2");
    } else {
      // Any error in the body leaves the macro undefined and names the failing command.
      std::vector<KvclCommand> body(cmds.begin() + static_cast<long>(i) + 1, cmds.end());
      for (const KvclCommand& b : body) {
        if (!b.error.empty()) {
          r.out += errorLine(b, b.error + " (macro " + std::to_string(c.number) + " not defined)");
          r.stop = true;
          return;
        }
      }
      // Defining an existing label again replaces its body.
      st.macros[c.number] = joinKvcl(cmds, i + 1);
      r.out += line("macro " + std::to_string(c.number) + " defined (" +
                    std::to_string(body.size()) + " commands)");
    }
    // Set on both branches, so the body commands are never executed now.
    r.stop = true;  // the rest of the line is the macro body
  } else if (m == "mn") {
    if (!c.hasAxis || c.axis < 1 || c.axis > kOffsetAxes || c.hasNumber) {
      r.out += errorLine(c, "write the axis (1-12) in front, e.g. 1mn");
      r.stop = true;
    } else {
      st.motorOn.insert(c.axis);
    }
  } else if (m == "gt") {
    if (!c.hasNumber || !st.macros.count(c.number)) {
      r.out +=
          errorLine(c, "no macro " + std::to_string(c.number) + " is defined; define it with md" +
                           std::to_string(c.number) + ",...");
      r.stop = true;
    } else {
      // gt does not run the macro; it adds the macro's wc axes to patternAxes, so several gt
      // commands accumulate until et clears them.
      std::set<int> axes = axesOfMacro(st.macros[c.number]);
      st.patternAxes.insert(axes.begin(), axes.end());
      std::string list;
      for (int a : axes) list += " " + std::to_string(a);
      addEvent(ctl, "macro " + std::to_string(c.number) + " running axes" + list);
      r.out +=
          line("macro " + std::to_string(c.number) + " running (DAC pattern on axis" + list + ")");
    }
  } else if (m == "ar" || m == "wa") {
    // ar and wa only check their argument; they change no state.
    if (c.hasText || (c.hasNumber && c.number < 0)) {
      r.out += errorLine(c, "expects a number that is 0 or more");
      r.stop = true;
    }
  } else if (m == "jr") {
    r.out += errorLine(c, "jr jumps inside a macro only; define one with md<label>,...");
    r.stop = true;
  } else if (m == "et") {
    if (!st.patternAxes.empty()) {
      addEvent(ctl, "all tasks stopped");
      r.out += line("all tasks stopped (DAC pattern off)");
    }
    // Cleared even when already empty; the message appears only when a pattern was running.
    st.patternAxes.clear();
  } else if (m == "wc") {
    runWc(ctl, c, r);
  } else if (m == "nd") {
    runNd(ctl, c, r);
  } else if (m == "so") {
    runSo(ctl, c, r);
  } else if (m == "ec") {
    runEc(ctl, c, r);
  } else if (m == "mc") {
    if (!c.hasNumber) {
      r.out += errorLine(c, "give the macro number after mc, e.g. mc150");
      r.stop = true;
    } else {
      st.mcCommands.push_back(c.text);
      addEvent(ctl, "mc " + c.text);
      r.out += line("macro " + std::to_string(c.number) + " started");
    }
  } else {
    r.out += errorLine(c, "unknown command '" + m +
                              "'; the station's commands are ve, nd, SO, wc, md, gt, et, ec, mc");
    r.stop = true;
  }
}

}  // namespace

// Runs the parsed commands left to right until one sets stop, then appends the firmware prompt
// unless the line reset the controller; for "1mn,zz,ve" it runs 1mn, reports zz and never runs ve.
std::string firmwareLine(Controller& ctl, const std::string& text) {
  std::vector<KvclCommand> cmds = parseKvclLine(text);
  LineResult r;
  for (size_t i = 0; i < cmds.size() && !r.stop; ++i) runCommand(ctl, cmds, i, r);
  if (r.reset) return r.out;
  return r.out + kFirmwarePrompt;
}

}  // namespace vctl
