// Control interface for tests, demos and scripts: one request line, then
// zero or more data lines and a final line "ok[ text]" or "err text".
// The commands are listed in README.md and by `help`.
#pragma once

#include <netinet/in.h>

#include <string>
#include <vector>

#include "controller.h"
#include "tcp_service.h"

namespace vctl {

bool startControlServer(Controller& ctl, TcpService& service, in_addr host, uint16_t port,
                        std::string* error);

// Answers one request; the last line is "ok..." or "err ...". May block
// (flood). `quit` is handled by the connection, not here.
std::vector<std::string> controlRequest(Controller& ctl, const std::string& request);

// The state as key=value lines (caller holds ctl.mu).
std::vector<std::string> stateLines(Controller& ctl);

}  // namespace vctl
