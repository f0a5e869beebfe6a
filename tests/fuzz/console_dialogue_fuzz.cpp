// The virtual controller's console fed whatever the station sends on the
// serial line. Input: the first byte chooses the power-on mode (bit 0: the
// firmware runs) and whether an image arrives by TFTP whenever `load` waits
// (bit 1); the rest are the typed bytes, fed in pieces that end at each line
// end, with each Ctrl-C a piece of its own. Checks: the line being typed
// never grows past its limit; after a line end the output ends with the
// prompt of the mode the controller is then in (or with the load's waiting
// message while it waits), except for the second half of a CR LF or LF CR,
// which prints nothing; Ctrl-C drops the line, ends a load wait and prints
// "^C" and the prompt; an arriving image ends the wait with the boot prompt.
#include <cstdint>
#include <string>

#include "boot_monitor.h"
#include "console_dialogue.h"
#include "support/fuzz_check.h"
#include "support/fuzz_controller.h"

namespace {

// A firmware image the boot monitor takes: a header with a version, eight
// data bytes at 80030000 and the entry address.
const char kImage[] =
    "S00E00007274656D7320342E332E30B3\n"
    "S30D80030000000102030405060753\n"
    "S7058003000077\n";

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

const char* promptOf(const vctl::Controller& ctl) {
  return ctl.state.mode == vctl::Mode::BootMonitor ? vctl::kBootPrompt : vctl::kFirmwarePrompt;
}

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  vctl::Controller ctl;
  fuzz_controller::powerOn(ctl, (data[0] & 1) != 0);
  const bool imagesArrive = (data[0] & 2) != 0;
  const std::string typed(reinterpret_cast<const char*>(data + 1), size - 1);

  std::lock_guard<std::mutex> lock(ctl.mu);
  char lineEndRun = 0;  // the line end that ran the last line, until any other byte
  size_t at = 0;
  while (at < typed.size()) {
    size_t end = at;
    if (typed[at] != 0x03) {
      while (end < typed.size() && typed[end] != 0x03 && !isLineEnd(typed[end])) ++end;
      if (end < typed.size() && isLineEnd(typed[end])) ++end;
    } else {
      ++end;
    }
    const std::string piece = typed.substr(at, end - at);
    at = end;

    const std::string out = vctl::feedConsole(ctl, piece);
    FUZZ_CHECK(ctl.console.line.size() <= vctl::kMaxConsoleLine,
               "the typed line never grows past its limit");

    const char last = piece.back();
    if (last == 0x03) {
      FUZZ_CHECK(!ctl.state.loadWaiting, "Ctrl-C ends a load wait");
      FUZZ_CHECK(ctl.console.line.empty(), "Ctrl-C drops the typed line");
      FUZZ_CHECK(out == std::string("^C\r\n") + promptOf(ctl), "Ctrl-C prints ^C and the prompt");
      lineEndRun = 0;
    } else if (isLineEnd(last)) {
      const bool secondHalf = piece.size() == 1 && lineEndRun != 0 && lineEndRun != last;
      if (secondHalf) {
        FUZZ_CHECK(out.empty(), "the second half of CR LF or LF CR prints nothing");
        lineEndRun = 0;
      } else {
        FUZZ_CHECK(ctl.console.line.empty(), "a line end takes the typed line");
        if (ctl.state.loadWaiting)
          FUZZ_CHECK(endsWith(out, "; press Enter to cancel\r\n"),
                     "a waiting load says how to cancel it");
        else
          FUZZ_CHECK(endsWith(out, promptOf(ctl)), "output after a line ends with the prompt");
        lineEndRun = last;
      }
    } else {
      lineEndRun = 0;
    }

    if (imagesArrive && ctl.state.loadWaiting) {
      FUZZ_CHECK(ctl.state.mode == vctl::Mode::BootMonitor, "only the boot monitor loads");
      const std::string report = vctl::imageReceived(ctl, "rtems-vovede.hex", kImage);
      FUZZ_CHECK(ctl.state.lastImage.good, "the test image is good");
      FUZZ_CHECK(!ctl.state.loadWaiting && endsWith(report, vctl::kBootPrompt),
                 "an arriving image ends the wait with the boot prompt");
    }
  }
  return 0;
}
