// Accept loop and per-connection threads shared by the FTP, motion and
// control servers: each connection gets a thread, up to a cap; a connection
// beyond the cap, or one whose thread cannot be started, gets the service's
// refusal line and is closed. Accept failures for want of resources (file
// descriptors, memory) are retried after a growing pause. Finished threads
// are joined as new connections arrive, all of them at shutdown.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "controller.h"

namespace vctl {

constexpr size_t kMaxConnectionsPerService = 64;
// Pause after an accept failure for want of resources: doubles from the
// first to the last value while the failures go on.
constexpr int kAcceptBackoffFirstMs = 50;
constexpr int kAcceptBackoffMaxMs = 1000;

struct Connection {
  std::thread thread;
  std::atomic<bool> done{false};
};

// Starts a connection's thread; throws std::system_error when the system
// cannot, as std::thread does. Tests put in one that fails.
using StartThread = std::function<std::thread(std::function<void()>)>;

struct TcpService {
  std::string name;
  int listenFd = -1;
  size_t maxConnections = kMaxConnectionsPerService;
  // The bytes sent to a refused connection, given the reason
  // ("too many connections ..."); by default the reason and "\n".
  std::function<std::string(const std::string& reason)> refusal;
  StartThread startThread;  // empty: a plain std::thread
  std::thread acceptThread;
  std::mutex mu;
  std::list<std::unique_ptr<Connection>> connections;
};

// Serves one accepted connection; must return soon after ctl.stopFd fires.
using ServeConnection = std::function<void(Controller&, int fd)>;

// Starts the accept thread; each connection runs `serve` and is closed
// after. False with *error when the accept thread cannot be started.
bool startTcpService(Controller& ctl, TcpService& service, ServeConnection serve,
                     std::string* error);

// Joins the accept thread and all connections (ctl.stopFd must have fired).
void closeTcpService(TcpService& service);

}  // namespace vctl
