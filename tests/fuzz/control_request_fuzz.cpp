// The virtual controller's control interface fed whatever a client sends.
// Input: request lines. Checks on every reply: it ends in one final line
// "ok[ text]" or "err text", no line before it looks final (a client reads
// up to the first one), and no line holds a line feed. Also the escape
// form of console bytes: any bytes escape to printable text that reads
// back as the same bytes. A `flood` ends at once: the controller is told
// it is stopping, as no console thread takes the bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "byte_escape.h"
#include "control_server.h"
#include "support/fuzz_check.h"
#include "support/fuzz_controller.h"

namespace {

bool isFinal(const std::string& line) {
  return line == "ok" || line.compare(0, 3, "ok ") == 0 || line.compare(0, 4, "err ") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vctl::Controller ctl;
  ctl.stopping = true;
  fuzz_controller::powerOn(ctl, false);
  for (const std::string& request : fuzz_controller::requestLines(data, size, 32)) {
    const std::vector<std::string> reply = vctl::controlRequest(ctl, request);
    FUZZ_CHECK(!reply.empty() && isFinal(reply.back()), "a reply ends in ok or err");
    for (size_t i = 0; i < reply.size(); ++i) {
      FUZZ_CHECK(reply[i].find('\n') == std::string::npos, "a reply line holds no line feed");
      FUZZ_CHECK(i + 1 == reply.size() || !isFinal(reply[i]), "only the last reply line is final");
    }
    const std::string escaped = vctl::escapeBytes(request);
    for (char c : escaped) FUZZ_CHECK(c >= 0x20 && c < 0x7f, "escaped bytes are printable");
    FUZZ_CHECK(vctl::unescapeBytes(escaped) == request, "escaped bytes read back the same");
  }
  return 0;
}
