// TFTP server of the boot monitor (RFC 1350, write requests only): takes an
// S-record image while `load` waits and hands it to the boot monitor.
#pragma once

#include <netinet/in.h>

#include <string>
#include <thread>

#include "controller.h"

namespace vctl {

struct TftpServer {
  int fd = -1;
  in_addr host{};
  std::thread thread;
};

// Binds the server's port; ctl.tftpPort receives the actual port.
bool openTftpServer(Controller& ctl, TftpServer& server, in_addr host, uint16_t port,
                    std::string* error);

void startTftpServer(Controller& ctl, TftpServer& server);

// Joins the thread (ctl.stopFd must have fired) and closes the sockets.
void closeTftpServer(TftpServer& server);

// Undoes netascii line ends: CR LF -> LF, CR NUL -> CR.
std::string fromNetascii(const std::string& data);

// Time a transfer waits for the next DATA before resending its last ACK,
// and how often it resends before giving up.
constexpr int kTftpTimeoutMs = 1000;
constexpr int kTftpMaxRetries = 5;
constexpr size_t kTftpMaxImage = 64u << 20;

}  // namespace vctl
