// The motion endpoint fed whatever a client of the simulation library
// sends. Input: request lines; a line starting with "2:" comes from a second
// connection. Checks: every reply is one line "ok[ values]" or
// "err CODE text"; a handle given by `open` is between 1 and 32767 and owned
// by the connection that opened it; no more than 1000 handles are open and
// none is left once both connections close theirs. Waits end at once: the
// controller is told it is stopping.
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/fuzz_check.h"
#include "support/fuzz_controller.h"
#include "motion_server.h"

namespace {

// Readable for the life of the process: every pause of a request ends at once.
int stoppedFd() {
  static const int fd = [] {
    const int made = eventfd(1, EFD_CLOEXEC);
    if (made < 0) std::abort();
    return made;
  }();
  return fd;
}

bool isReply(const std::string& reply) {
  if (reply.find('\n') != std::string::npos) return false;
  if (reply == "ok" || reply.compare(0, 3, "ok ") == 0) return true;
  if (reply.compare(0, 4, "err ") != 0) return false;
  char* end = nullptr;
  std::strtol(reply.c_str() + 4, &end, 10);
  return end != reply.c_str() + 4 && *end == ' ';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vctl::Controller ctl;
  ctl.stopFd = stoppedFd();
  fuzz_controller::powerOn(ctl, true);
  for (std::string request : fuzz_controller::requestLines(data, size, 32)) {
    int connection = 1;
    if (request.compare(0, 2, "2:") == 0) {
      connection = 2;
      request.erase(0, 2);
    }
    const std::string reply = vctl::motionRequest(ctl, connection, request);
    FUZZ_CHECK(isReply(reply), "a reply is one line: ok or err CODE text");
    std::lock_guard<std::mutex> lock(ctl.mu);
    FUZZ_CHECK(ctl.motion.handleOwner.size() <= 1000, "at most 1000 handles are open");
    if (request.compare(0, 5, "open ") == 0 && reply.compare(0, 3, "ok ") == 0 && reply != "ok 0") {
      const long handle = std::strtol(reply.c_str() + 3, nullptr, 10);
      FUZZ_CHECK(handle >= 1 && handle <= 32767, "a handle is between 1 and 32767");
      const auto owner = ctl.motion.handleOwner.find(static_cast<int>(handle));
      FUZZ_CHECK(owner != ctl.motion.handleOwner.end() && owner->second == connection,
                 "a new handle is owned by the connection that opened it");
    }
  }
  vctl::closeConnectionHandles(ctl, 1);
  vctl::closeConnectionHandles(ctl, 2);
  FUZZ_CHECK(ctl.motion.handleOwner.empty(), "no handle is left once the connections close");
  return 0;
}
