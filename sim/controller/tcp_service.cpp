// Thread-per-connection TCP serving with a connection cap, back-off on
// accept failures and clean shutdown.
#include "tcp_service.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "net.h"

namespace vctl {

namespace {

// Joins finished connections; returns how many are still being served.
size_t reapFinished(TcpService& service) {
  std::lock_guard<std::mutex> lock(service.mu);
  for (auto it = service.connections.begin(); it != service.connections.end();) {
    if ((*it)->done) {
      (*it)->thread.join();
      it = service.connections.erase(it);
    } else {
      ++it;
    }
  }
  return service.connections.size();
}

void note(Controller& ctl, const TcpService& service, const std::string& text) {
  std::lock_guard<std::mutex> lock(ctl.mu);
  addEvent(ctl, service.name + ": " + text);
}

// Sends the refusal without waiting, then closes: our half first, and
// whatever the client sent already is read away so that it gets the line
// and an orderly end rather than a reset.
void refuse(TcpService& service, int fd, const std::string& reason) {
  std::string bytes = service.refusal ? service.refusal(reason) : reason + "\n";
  ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  (void)sent;
  shutdown(fd, SHUT_WR);
  char drain[4096];
  while (recv(fd, drain, sizeof drain, MSG_DONTWAIT) > 0) {
  }
  close(fd);
}

// Accept failures that come from running out of something: waiting helps.
bool outOfResources(int error) {
  return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

std::thread startConnectionThread(TcpService& service, std::function<void()> body) {
  if (service.startThread) return service.startThread(std::move(body));
  return std::thread(std::move(body));
}

void acceptLoop(Controller& ctl, TcpService& service, const ServeConnection& serve) {
  int backoffMs = 0;
  for (;;) {
    int rc = waitReadable(service.listenFd, ctl.stopFd, 200);
    if (rc < 0) break;
    size_t active = reapFinished(service);
    if (rc == 0) continue;
    int fd = accept4(service.listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      int error = errno;
      if (!outOfResources(error)) continue;  // the client gave up, or a signal: try the next one
      backoffMs =
          backoffMs == 0 ? kAcceptBackoffFirstMs : std::min(2 * backoffMs, kAcceptBackoffMaxMs);
      note(ctl, service,
           std::string("accept failed (") + strerror(error) + "); accepting again in " +
               std::to_string(backoffMs) + " ms");
      // Waits on the stop signal alone: the listening socket stays readable meanwhile.
      if (waitReadable(ctl.stopFd, -1, backoffMs) != 0) break;
      continue;
    }
    backoffMs = 0;
    if (active >= service.maxConnections) {
      note(ctl, service, "connection refused: " + std::to_string(active) + " open");
      refuse(service, fd,
             "too many connections (" + std::to_string(active) +
                 " open); try again when one has closed");
      continue;
    }
    auto conn = std::make_unique<Connection>();
    Connection* raw = conn.get();
    std::lock_guard<std::mutex> lock(service.mu);
    try {
      raw->thread = startConnectionThread(service, [&ctl, serve, fd, raw] {
        serve(ctl, fd);
        close(fd);
        raw->done = true;
      });
    } catch (const std::system_error& e) {
      note(ctl, service,
           std::string("connection refused: cannot start its thread (") + e.what() + ")");
      refuse(service, fd, "cannot start a session now; try again later");
      continue;
    }
    service.connections.push_back(std::move(conn));
  }
}

}  // namespace

bool startTcpService(Controller& ctl, TcpService& service, ServeConnection serve,
                     std::string* error) {
  try {
    service.acceptThread =
        std::thread([&ctl, &service, serve] { acceptLoop(ctl, service, serve); });
  } catch (const std::system_error& e) {
    *error = service.name + ": cannot start the accept thread: " + e.what();
    return false;
  }
  return true;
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
