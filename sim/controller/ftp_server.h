// FTP server of the running firmware: anonymous login, passive mode only,
// STOR into /update and /home/user of the sandbox.
#pragma once

#include <netinet/in.h>

#include <string>

#include "controller.h"
#include "tcp_service.h"

namespace vctl {

// Binds the FTP port (ctl.ftpPort gets the actual one) and starts serving.
bool startFtpServer(Controller& ctl, TcpService& service, in_addr host, uint16_t port,
                    std::string* error);

// Undoes ASCII-mode line ends (CR LF -> LF).
std::string fromAsciiType(const std::string& data);

}  // namespace vctl
