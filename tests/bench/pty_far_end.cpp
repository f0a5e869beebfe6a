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
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "pty_link.h"

using pty_link::stopping;
using pty_link::writeAll;

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: pty-far-end LINK PORT [READY_FILE]\n");
    return 2;
  }
  const std::string link = argv[1];
  const int port = atoi(argv[2]);

  int master = -1, slave = -1;
  std::string slavePath;
  if (!pty_link::openLinkedPty(link, master, slave, &slavePath)) {
    perror("pty-far-end: cannot open a pseudo-terminal and link it");
    return 1;
  }
  int boundPort = 0;
  const int listener = pty_link::listenLoopback(port, &boundPort);
  if (listener < 0) {
    perror("pty-far-end: cannot listen on the loopback port");
    unlink(link.c_str());
    return 1;
  }
  pty_link::catchStopSignals();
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
