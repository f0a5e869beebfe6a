// Faults switched on by name through the control interface, e.g.
// "axis 3 encoder off", "axis 2 opto limit+ never", "open refuse -2".
#pragma once

#include <string>
#include <vector>

#include "controller.h"

namespace vctl {

// Applies one fault description; false with *error (one line, with an example)
// when it is not understood. Caller holds ctl.mu.
bool applyFault(Controller& ctl, const std::string& fault, std::string* error);

// The faults now set, one per line, in the form applyFault accepts.
std::vector<std::string> describeFaults(const Faults& faults);

// One line per accepted form, for help texts.
std::vector<std::string> faultForms();

}  // namespace vctl
