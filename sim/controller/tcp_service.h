// Accept loop and per-connection threads shared by the FTP, motion and
// control servers: each connection gets a thread; finished ones are
// joined as new ones arrive, all of them at shutdown.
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

struct Connection {
    std::thread thread;
    std::atomic<bool> done{false};
};

struct TcpService {
    std::string name;
    int listenFd = -1;
    std::thread acceptThread;
    std::mutex mu;
    std::list<std::unique_ptr<Connection>> connections;
};

// Serves one accepted connection; must return soon after ctl.stopFd fires.
using ServeConnection = std::function<void(Controller&, int fd)>;

// Starts the accept thread; each connection runs `serve` and is closed after.
void startTcpService(Controller& ctl, TcpService& service, ServeConnection serve);

// Joins the accept thread and all connections (ctl.stopFd must have fired).
void closeTcpService(TcpService& service);

}  // namespace vctl
