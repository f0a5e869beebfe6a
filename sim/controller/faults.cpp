// Fault descriptions: parsing, applying, listing.
#include "faults.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "motion_model.h"

namespace vctl {

namespace {

// Splits on any whitespace, so repeated spaces between words are accepted.
std::vector<std::string> words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> w;
  std::string x;
  while (in >> x) w.push_back(x);
  return w;
}

// The whole word must parse as a finite number, so "3x", "inf" and "nan" are rejected.
bool number(const std::string& s, double* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  double v = strtod(s.c_str(), &end);
  if (*end != '\0' || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

// Shortest %g form, e.g. 20 gives "20" and 0.5 gives "0.5".
std::string num(double v) {
  char b[32];
  snprintf(b, sizeof b, "%g", v);
  return b;
}

// The words are "axis", the axis, the fault, then its arguments; applyFault has already checked
// there are at least three. Each branch changes state only when the whole form matched, so an
// error leaves the axis untouched.
bool axisFault(Controller& ctl, const std::vector<std::string>& w, int a, std::string* error) {
  AxisFaults& f = ctl.faults.axis[a];
  Axis& axis = ctl.motion.axes[a];
  int64_t now = nowMs(ctl);
  const std::string& what = w[2];
  double v = 0;
  if (what == "encoder" && w.size() == 4 && (w[3] == "off" || w[3] == "stuck" || w[3] == "ok")) {
    // The stuck value is read before the encoder mode changes, so it is the reading the encoder
    // gave at that moment, under the faults in force until now.
    if (w[3] == "stuck") axis.auxStuckValue = axisAux(axis, f, now);
    f.encoder = w[3] == "off"     ? EncoderFault::Off
                : w[3] == "stuck" ? EncoderFault::Stuck
                                  : EncoderFault::None;
    return true;
  }
  if (what == "encoder" && w.size() == 5 && w[3] == "offset" && number(w[4], &v)) {
    // An offset of 0 counts as no encoder fault.
    f.encoder = v == 0 ? EncoderFault::None : EncoderFault::Offset;
    f.encoderOffset = v;
    return true;
  }
  if (what == "position" && w.size() == 5 && w[3] == "short" && number(w[4], &v)) {
    // The sign is dropped: "position short -20" stores 20.
    f.positionShort = std::fabs(v);
    return true;
  }
  if (what == "motion" && w.size() == 4 && (w[3] == "stuck" || w[3] == "ok")) {
    f.motionStuck = w[3] == "stuck";
    return true;
  }
  if (what == "type" && w.size() == 5 && w[3] == "stepper" && (w[4] == "on" || w[4] == "off")) {
    f.notStepper = w[4] == "off";
    return true;
  }
  // The input is named from kOptoNames or "all" (all four inputs), and the same setting is copied
  // to each chosen input; "after" needs a number of seconds of at least 0.
  if (what == "opto" && w.size() >= 5) {
    int first = -1, last = -1;
    for (int i = 0; i < kOptoInputs; ++i)
      if (w[3] == kOptoNames[i]) first = last = i;
    if (w[3] == "all") first = 0, last = kOptoInputs - 1;
    OptoFault of;
    bool ok = first >= 0;
    if (ok && w.size() == 5 && w[4] == "never") {
      of.kind = OptoFaultKind::Never;
    } else if (ok && w.size() == 5 && w[4] == "ok") {
      of.kind = OptoFaultKind::Healthy;
    } else if (ok && w.size() == 6 && w[4] == "after" && number(w[5], &v) && v >= 0) {
      of.kind = OptoFaultKind::After;
      of.afterSeconds = v;
    } else {
      ok = false;
    }
    if (ok) {
      for (int i = first; i <= last; ++i) f.opto[i] = of;
      return true;
    }
  }
  *error =
      "not understood: axis faults are e.g. 'axis 3 encoder off', 'axis 3 encoder offset 20', "
      "'axis 1 position short 20', 'axis 2 opto limit+ never', 'axis 2 opto home after 3', "
      "'axis 5 type stepper off', 'axis 4 motion stuck'";
  (void)a;
  return false;
}

}  // namespace

// On success the event log gets "fault " plus the text as given; a failure logs nothing.
bool applyFault(Controller& ctl, const std::string& fault, std::string* error) {
  std::vector<std::string> w = words(fault);
  Faults& f = ctl.faults;
  if (w.size() >= 3 && w[0] == "axis") {
    int first = 0, last = 0;
    if (w[1] == "all") {
      first = 1;
      last = kMotionAxes;
    } else {
      char* end = nullptr;
      long a = strtol(w[1].c_str(), &end, 10);
      if (*end != '\0' || a < 1 || a > kMotionAxes) {
        *error = "axis must be 1 to 8 or all, e.g. 'axis 3 encoder off'";
        return false;
      }
      first = last = static_cast<int>(a);
    }
    // With "all", axes are done in order 1 to 8. A malformed form already fails on axis 1, before
    // any axis has changed.
    for (int a = first; a <= last; ++a)
      if (!axisFault(ctl, w, a, error)) return false;
    addEvent(ctl, "fault " + fault);
    return true;
  }
  bool ok = true;
  if (w.size() == 3 && w[0] == "open" && w[1] == "refuse") {
    char* end = nullptr;
    long code = strtol(w[2].c_str(), &end, 10);
    // The code must be a plain integer from -32768 to 0.
    ok = *end == '\0' && code <= 0 && code >= -32768;
    if (ok) {
      f.openRefuse = true;
      f.openCode = code;
    }
  } else if (w.size() == 2 && w[0] == "open" && w[1] == "ok") {
    f.openRefuse = false;
  } else if (w.size() == 2 && w[0] == "tftp" &&
             (w[1] == "drop" || w[1] == "refuse" || w[1] == "ok")) {
    // "drop" and "refuse" exclude each other, and "ok" clears both.
    f.tftpDrop = w[1] == "drop";
    f.tftpRefuse = w[1] == "refuse";
  } else if (w.size() == 2 && w[0] == "ftp" && (w[1] == "refuse" || w[1] == "ok")) {
    f.ftpRefuse = w[1] == "refuse";
  } else if (w.size() == 2 && w[0] == "console" && (w[1] == "silent" || w[1] == "ok")) {
    f.consoleSilent = w[1] == "silent";
  } else {
    ok = false;
  }
  if (!ok) {
    *error = "unknown fault '" + fault +
             "'; type 'help' for the fault names, e.g. 'open refuse -2', 'tftp drop'";
    return false;
  }
  addEvent(ctl, "fault " + fault);
  return true;
}

// Each line uses a form applyFault accepts, so a listed fault can be sent back as it stands.
// Healthy settings are left out, so no faults gives an empty list; general faults come first, then
// axes 1 to 8.
std::vector<std::string> describeFaults(const Faults& f) {
  std::vector<std::string> out;
  if (f.openRefuse) out.push_back("open refuse " + std::to_string(f.openCode));
  if (f.tftpDrop) out.push_back("tftp drop");
  if (f.tftpRefuse) out.push_back("tftp refuse");
  if (f.ftpRefuse) out.push_back("ftp refuse");
  if (f.consoleSilent) out.push_back("console silent");
  for (int a = 1; a <= kMotionAxes; ++a) {
    const AxisFaults& x = f.axis[a];
    std::string p = "axis " + std::to_string(a) + " ";
    if (x.encoder == EncoderFault::Off) out.push_back(p + "encoder off");
    if (x.encoder == EncoderFault::Stuck) out.push_back(p + "encoder stuck");
    if (x.encoder == EncoderFault::Offset)
      out.push_back(p + "encoder offset " + num(x.encoderOffset));
    if (x.positionShort != 0) out.push_back(p + "position short " + num(x.positionShort));
    if (x.motionStuck) out.push_back(p + "motion stuck");
    if (x.notStepper) out.push_back(p + "type stepper off");
    for (int i = 0; i < kOptoInputs; ++i) {
      if (x.opto[i].kind == OptoFaultKind::Never)
        out.push_back(p + "opto " + kOptoNames[i] + " never");
      if (x.opto[i].kind == OptoFaultKind::After)
        out.push_back(p + "opto " + kOptoNames[i] + " after " + num(x.opto[i].afterSeconds));
    }
  }
  return out;
}

// Usage forms shown at the end of help, one per line.
std::vector<std::string> faultForms() {
  return {"axis N|all encoder off|stuck|ok",
          "axis N|all encoder offset X",
          "axis N|all position short X",
          "axis N|all motion stuck|ok",
          "axis N|all opto limit+|limit-|fault|home|all never|ok",
          "axis N|all opto INPUT after SECONDS",
          "axis N|all type stepper on|off",
          "open refuse CODE (0 or negative) | open ok",
          "tftp drop|refuse|ok",
          "ftp refuse|ok",
          "console silent|ok"};
}

}  // namespace vctl
