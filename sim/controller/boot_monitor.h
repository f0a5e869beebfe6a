// The boot monitor (PMON) side that the TFTP server needs: handing over a
// received image while `load` waits.
#pragma once

#include <string>

#include "controller.h"

namespace vctl {

// Checks a received image, stores it in RAM at its addresses plus the load
// offset, ends the wait and returns the console report (with the prompt).
// Caller holds ctl.mu and has checked that the boot monitor waits.
std::string imageReceived(Controller& ctl, const std::string& fileName, const std::string& data);

// Kind of image, told by its file name: "gatefab..." or "...fpga..." is an
// FPGA image, anything else firmware.
ContentKind imageKindFromName(const std::string& fileName);

}  // namespace vctl
