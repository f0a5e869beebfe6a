// A far end of a serial line that can vanish, as a pulled USB-serial adapter
// does: for each TCP client on loopback it opens a new pseudo-terminal, points
// a COM link of a Wine prefix at it, says "R" to the client once the link is
// there, and relays bytes both ways; when the client goes, the
// pseudo-terminal is closed and the link removed, so the station's open port
// is left with no far end at all.
//
//   pty-vanishing-end LINK PORT READY_FILE
//
// PORT 0 takes a free port; READY_FILE then tells which (a line "port=..."),
// written once the port listens. Runs until SIGTERM/SIGINT.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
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

// A raw pseudo-terminal linked at `link`; its slave is held open here so that
// the master sees no hang-up before the station opens the port. False when
// any step fails.
bool openLinkedPty(const std::string& link, int& master, int& slave) {
  master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return false;
  const std::string slavePath = ptsname(master);
  slave = open(slavePath.c_str(), O_RDWR | O_NOCTTY);
  if (slave < 0) return false;
  termios raw;
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  unlink(link.c_str());
  return symlink(slavePath.c_str(), link.c_str()) == 0;
}

// Relays between the client and the pseudo-terminal until the client goes.
void serve(int client, int master) {
  std::string toPty;
  char buffer[4096];
  while (!stopping) {
    pollfd fds[2] = {{master, static_cast<short>(POLLIN | (toPty.empty() ? 0 : POLLOUT)), 0},
                     {client, static_cast<short>(toPty.empty() ? POLLIN : 0), 0}};
    if (poll(fds, 2, 200) <= 0) continue;
    if (fds[0].revents & POLLOUT) {
      ssize_t n = write(master, toPty.data(), toPty.size());
      if (n > 0) toPty.erase(0, n);
    }
    if (fds[0].revents & POLLIN) {
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) writeAll(client, buffer, n);
    }
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t n = read(client, buffer, sizeof buffer);
      if (n <= 0) return;
      toPty.append(buffer, n);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: pty-vanishing-end LINK PORT READY_FILE\n");
    return 2;
  }
  const std::string link = argv[1];
  const int port = atoi(argv[2]);

  int listener = socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0) {
    perror("pty-vanishing-end: cannot listen on the loopback port");
    return 1;
  }
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);

  struct sigaction stop = {};
  stop.sa_handler = onSignal;  // no SA_RESTART: a signal ends a blocked call
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGINT, &stop, nullptr);
  signal(SIGPIPE, SIG_IGN);
  FILE* ready = fopen(argv[3], "w");
  if (ready) {
    fprintf(ready, "port=%d\n", ntohs(address.sin_port));
    fclose(ready);
  }

  while (!stopping) {
    pollfd waiting = {listener, POLLIN, 0};
    if (poll(&waiting, 1, 200) <= 0) continue;
    int client = accept(listener, nullptr, nullptr);
    if (client < 0) continue;
    int master = -1, slave = -1;
    if (openLinkedPty(link, master, slave) && writeAll(client, "R", 1)) serve(client, master);
    close(client);
    unlink(link.c_str());
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
  unlink(link.c_str());
  return 0;
}
