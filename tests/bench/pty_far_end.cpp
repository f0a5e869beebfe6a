// The far end of a station's serial line for tests: opens a pseudo-terminal
// with modem lines, points a COM link of a Wine prefix at its slave, and
// relays its bytes to and from one TCP client on loopback, so that a Windows
// test can play the controller's console with plain sockets. A second
// loopback port takes line commands about the modem lines:
//
//   lines              -> "dtr=1 rts=1 cts=1 dsr=1 dcd=1 ring=0", then "ok"
//   changes            -> each change of DTR and RTS by the station since the
//                         last "changes": "MS dtr=0|1 rts=0|1" (MS since this
//                         program started), then "ok"
//   set cts|dsr|dcd|ring 0|1 -> "ok"
//
// Anything else gets one "err ..." line.
//
//   pty-far-end LINK PORT [READY_FILE]
//
// PORT 0 takes a free port; READY_FILE then tells which (lines "pty=...",
// "port=..." and "control=..."), written once the link and the ports are
// ready. Runs until SIGTERM/SIGINT; removes the link on exit.
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "pty_link.h"

using pty_link::stopping;
using pty_link::writeAll;

namespace {

uint64_t monotonicNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
}

const uint64_t startNs = monotonicNs();
uint32_t changesRead = 0;

std::string lineCommand(modem_lines::PortLines& lines, const std::string& command) {
  if (command == "lines")
    return modem_lines::linesText(lines.stationLines() | lines.farLines()) + "\nok\n";
  if (command == "changes") {
    std::string reply;
    for (const modem_lines::Change& change : lines.changesSince(changesRead))
      reply += std::to_string((change.monotonicNs - startNs) / 1000000) + " " +
               modem_lines::stationLinesText(change.lines) + "\n";
    return reply + "ok\n";
  }
  if (command.compare(0, 4, "set ") == 0 && lines.setFarLine(command.substr(4))) return "ok\n";
  return "err say lines, changes, or set cts|dsr|dcd|ring 0|1\n";
}

// Answers each whole line the control client sent; false when it went away.
bool serveControl(int client, std::string& pending, modem_lines::PortLines& lines) {
  char buffer[512];
  const ssize_t n = read(client, buffer, sizeof buffer);
  if (n <= 0) return false;
  pending.append(buffer, n);
  for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
    std::string command = pending.substr(0, end);
    pending.erase(0, end + 1);
    if (!command.empty() && command.back() == '\r') command.pop_back();
    const std::string reply = lineCommand(lines, command);
    if (!writeAll(client, reply.data(), static_cast<ssize_t>(reply.size()))) return false;
  }
  return pending.size() < 4096;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: pty-far-end LINK PORT [READY_FILE]\n");
    return 2;
  }
  const std::string link = argv[1];
  const int port = atoi(argv[2]);

  int master = -1, slave = -1;
  std::string slavePath;
  modem_lines::PortLines lines;
  if (!pty_link::openLinkedPty(link, master, slave, lines, &slavePath)) {
    perror("pty-far-end: cannot open a pseudo-terminal and link it");
    return 1;
  }
  int boundPort = 0, controlPort = 0;
  const int listener = pty_link::listenLoopback(port, &boundPort);
  const int controlListener = pty_link::listenLoopback(0, &controlPort);
  if (listener < 0 || controlListener < 0) {
    perror("pty-far-end: cannot listen on the loopback ports");
    unlink(link.c_str());
    return 1;
  }
  pty_link::catchStopSignals();
  if (argc > 3) {
    FILE* ready = fopen(argv[3], "w");
    if (ready) {
      fprintf(ready, "pty=%s\nport=%d\ncontrol=%d\n", slavePath.c_str(), boundPort, controlPort);
      fclose(ready);
    }
  }

  // Bytes from the client wait here until the pty takes them; the client is
  // not read meanwhile, so a full pty holds the client back instead of
  // blocking this program (which must still answer signals).
  std::string toPty, controlPending;
  int client = -1, control = -1;
  char buffer[4096];
  while (!stopping) {
    pollfd fds[3] = {
        {master, static_cast<short>(POLLIN | (toPty.empty() ? 0 : POLLOUT)), 0},
        {client >= 0 ? client : listener, static_cast<short>(toPty.empty() ? POLLIN : 0), 0},
        {control >= 0 ? control : controlListener, POLLIN, 0}};
    if (poll(fds, 3, 200) <= 0) continue;
    if (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) {
      if (control < 0) {
        control = accept(controlListener, nullptr, nullptr);
        controlPending.clear();
      } else if (!serveControl(control, controlPending, lines)) {
        close(control);
        control = -1;
      }
    }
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
