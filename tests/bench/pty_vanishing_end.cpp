// A far end of a serial line that can vanish, as a pulled USB-serial adapter
// does: for each TCP client on loopback it opens a new pseudo-terminal with
// modem lines, points a COM link of a Wine prefix at it, says "R" to the
// client once the link is there, and relays bytes both ways; when the client
// goes, the adapter is pulled: the modem calls fail, the pseudo-terminal is
// closed and the link removed, so the station's open port is left with no
// far end at all.
//
//   pty-vanishing-end LINK PORT READY_FILE
//
// PORT 0 takes a free port; READY_FILE then tells which (a line "port=..."),
// written once the port listens. Runs until SIGTERM/SIGINT.
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "pty_link.h"

namespace {

using pty_link::stopping;
using pty_link::writeAll;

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

  int boundPort = 0;
  const int listener = pty_link::listenLoopback(port, &boundPort);
  if (listener < 0) {
    perror("pty-vanishing-end: cannot listen on the loopback port");
    return 1;
  }
  pty_link::catchStopSignals();
  FILE* ready = fopen(argv[3], "w");
  if (ready) {
    fprintf(ready, "port=%d\n", boundPort);
    fclose(ready);
  }

  while (!stopping) {
    pollfd waiting = {listener, POLLIN, 0};
    if (poll(&waiting, 1, 200) <= 0) continue;
    int client = accept(listener, nullptr, nullptr);
    if (client < 0) continue;
    int master = -1, slave = -1;
    modem_lines::PortLines lines;
    if (pty_link::openLinkedPty(link, master, slave, lines) && writeAll(client, "R", 1))
      serve(client, master);
    if (lines.published()) lines.setPulled(true);
    close(client);
    unlink(link.c_str());
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
  unlink(link.c_str());
  return 0;
}
