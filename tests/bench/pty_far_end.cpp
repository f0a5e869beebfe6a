// The far end of a station's serial line for tests: opens a pseudo-terminal,
// points a COM link of a Wine prefix at its slave, and relays its bytes to
// and from one TCP client on loopback, so that a Windows test can play the
// controller's console with plain sockets.
//
//   pty-far-end LINK PORT [READY_FILE]
//
// PORT 0 takes a free port; READY_FILE then tells which (lines "pty=..." and
// "port=..."), written once the link and the port are ready. Runs until
// SIGTERM/SIGINT; removes the link on exit.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <string>

namespace {

volatile sig_atomic_t stopping = 0;
void onSignal(int) { stopping = 1; }

bool writeAll(int fd, const char* data, ssize_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) return false;
    data += n;
    size -= n;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: pty-far-end LINK PORT [READY_FILE]\n");
    return 2;
  }
  const std::string link = argv[1];
  const int port = atoi(argv[2]);

  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    perror("pty-far-end: cannot open a pseudo-terminal");
    return 1;
  }
  const std::string slavePath = ptsname(master);
  // Hold the slave open ourselves so the master never sees a hang-up while
  // the station closes and reopens its port.
  int slave = open(slavePath.c_str(), O_RDWR | O_NOCTTY);
  termios raw;
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);

  unlink(link.c_str());
  if (symlink(slavePath.c_str(), link.c_str()) != 0) {
    perror("pty-far-end: cannot create the link");
    return 1;
  }

  int listener = socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0) {
    perror("pty-far-end: cannot listen on the loopback port");
    unlink(link.c_str());
    return 1;
  }

  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  const int boundPort = ntohs(address.sin_port);

  struct sigaction stop = {};
  stop.sa_handler = onSignal;  // no SA_RESTART: a signal ends a blocked call
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGINT, &stop, nullptr);
  signal(SIGPIPE, SIG_IGN);
  if (argc > 3) {
    FILE* ready = fopen(argv[3], "w");
    if (ready) {
      fprintf(ready, "pty=%s\nport=%d\n", slavePath.c_str(), boundPort);
      fclose(ready);
    }
  }

  // Bytes from the client wait here until the pty takes them; the client is
  // not read meanwhile, so a full pty holds the client back instead of
  // blocking this program (which must still answer signals).
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  std::string toPty;
  int client = -1;
  char buffer[4096];
  while (!stopping) {
    pollfd fds[2] = {
        {master, static_cast<short>(POLLIN | (toPty.empty() ? 0 : POLLOUT)), 0},
        {client >= 0 ? client : listener, static_cast<short>(toPty.empty() ? POLLIN : 0), 0}};
    if (poll(fds, 2, 200) <= 0) continue;
    // A client that has just connected is taken first, so that bytes the
    // station sends right after it reach it.
    if (client < 0) {
      if (fds[1].revents & POLLIN) client = accept(listener, nullptr, nullptr);
      fds[1].revents = 0;
    }
    if (fds[0].revents & POLLOUT) {
      ssize_t n = write(master, toPty.data(), toPty.size());
      if (n > 0) toPty.erase(0, n);
    }
    if (fds[0].revents & POLLIN) {
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0 && client >= 0) writeAll(client, buffer, n);
    }
    if (client < 0) continue;
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t n = read(client, buffer, sizeof buffer);
      if (n <= 0) {
        close(client);
        client = -1;
        toPty.clear();
        continue;
      }
      toPty.append(buffer, n);
    }
  }
  unlink(link.c_str());
  return 0;
}
