// Thread-per-connection TCP serving with clean shutdown.
#include "tcp_service.h"

#include <sys/socket.h>
#include <unistd.h>

#include "net.h"

namespace vctl {

static void reapFinished(TcpService& service) {
    std::lock_guard<std::mutex> lock(service.mu);
    for (auto it = service.connections.begin(); it != service.connections.end();) {
        if ((*it)->done) {
            (*it)->thread.join();
            it = service.connections.erase(it);
        } else {
            ++it;
        }
    }
}

void startTcpService(Controller& ctl, TcpService& service, ServeConnection serve) {
    service.acceptThread = std::thread([&ctl, &service, serve] {
        for (;;) {
            int rc = waitReadable(service.listenFd, ctl.stopFd, 200);
            if (rc < 0) break;
            reapFinished(service);
            if (rc == 0) continue;
            int fd = accept4(service.listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            auto conn = std::make_unique<Connection>();
            Connection* raw = conn.get();
            std::lock_guard<std::mutex> lock(service.mu);
            raw->thread = std::thread([&ctl, serve, fd, raw] {
                serve(ctl, fd);
                close(fd);
                raw->done = true;
            });
            service.connections.push_back(std::move(conn));
        }
    });
}

void closeTcpService(TcpService& service) {
    if (service.acceptThread.joinable()) service.acceptThread.join();
    std::lock_guard<std::mutex> lock(service.mu);
    for (auto& c : service.connections)
        if (c->thread.joinable()) c->thread.join();
    service.connections.clear();
    closeFd(service.listenFd);
}

}  // namespace vctl
