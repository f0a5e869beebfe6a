// Pseudo-terminal console: one thread that reads the station's bytes,
// records them, runs the dialogue and writes the controller's output
// (answers, `say`, `flood`) as fast as the pty takes it.
#include "pty_console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console_dialogue.h"
#include "net.h"

namespace vctl {

namespace {

// Pairs a termios speed code with its rate in baud, for readLineSettings.
struct BaudEntry {
  speed_t code;
  long baud;
};

const BaudEntry kBauds[] = {
    {B0, 0},
    {B50, 50},
    {B75, 75},
    {B110, 110},
    {B134, 134},
    {B150, 150},
    {B200, 200},
    {B300, 300},
    {B600, 600},
    {B1200, 1200},
    {B1800, 1800},
    {B2400, 2400},
    {B4800, 4800},
    {B9600, 9600},
    {B19200, 19200},
    {B38400, 38400},
    {B57600, 57600},
    {B115200, 115200},
    {B230400, 230400},
    {B460800, 460800},
    {B500000, 500000},
    {B576000, 576000},
    {B921600, 921600},
    {B1000000, 1000000},
    {B1152000, 1152000},
    {B1500000, 1500000},
    {B2000000, 2000000},
};

// Flood text: 78 printable characters and CR LF per line.
char floodByte(uint64_t index) {
  uint64_t col = index % 80;
  if (col == 78) return '\r';
  if (col == 79) return '\n';
  return static_cast<char>('!' + (index / 80 + col) % 94);
}

// The receive log is filled under the io mutex, which is released before the controller mutex is
// taken, so this function never holds both locks at once.
void handleInput(Controller& ctl, const char* data, size_t n) {
  std::string bytes(data, n);
  {
    std::lock_guard<std::mutex> lock(ctl.io.mu);
    ctl.io.rxLog.push_back({nowMs(ctl), bytes});
    // Caps the log at 100000 chunks by dropping the oldest.
    if (ctl.io.rxLog.size() > 100000) ctl.io.rxLog.erase(ctl.io.rxLog.begin());
  }
  std::lock_guard<std::mutex> lock(ctl.mu);
  consolePrint(ctl, feedConsole(ctl, bytes));
}

// Writes what the pty takes now; true if output is still waiting.
bool writeOutput(Controller& ctl, int master) {
  // Queued text goes out before any flood bytes, so answers are not interleaved with the flood.
  std::lock_guard<std::mutex> lock(ctl.io.mu);
  ConsoleIo& io = ctl.io;
  while (!io.pending.empty()) {
    ssize_t n = write(master, io.pending.data(), io.pending.size());
    // The master is non-blocking: a refused write means the pty buffer is full, and the rest waits
    // for the next POLLOUT.
    if (n <= 0) return true;
    io.pending.erase(0, static_cast<size_t>(n));
  }
  char chunk[4096];
  while (io.floodLeft > 0) {
    size_t len = io.floodLeft < sizeof chunk ? static_cast<size_t>(io.floodLeft) : sizeof chunk;
    // Flood bytes are generated from the running count floodWritten, so the pattern continues
    // unbroken after a partial write.
    for (size_t i = 0; i < len; ++i) chunk[i] = floodByte(io.floodWritten + i);
    ssize_t n = write(master, chunk, len);
    if (n <= 0) break;
    io.floodWritten += static_cast<uint64_t>(n);
    io.floodLeft -= static_cast<uint64_t>(n);
  }
  // Wakes any thread waiting on io.changed for output to drain.
  io.changed.notify_all();
  return !io.pending.empty() || io.floodLeft > 0;
}

void consoleLoop(Controller& ctl, int master) {
  // Starts true so the first poll also asks for POLLOUT and flushes anything queued before the
  // thread began.
  bool outputWaiting = true;
  for (;;) {
    pollfd p[3] = {{master, static_cast<short>(POLLIN | (outputWaiting ? POLLOUT : 0)), 0},
                   {ctl.io.wakeFd, POLLIN, 0},
                   {ctl.stopFd, POLLIN, 0}};
    // The 200 ms time-out makes writeOutput run at least five times a second even when no fd
    // fires.
    int rc = poll(p, 3, 200);
    if (rc < 0 && errno != EINTR) break;
    // Stop is checked before input, so bytes arriving together with the stop signal are not
    // handled.
    if (p[2].revents) break;
    if (p[1].revents) {
      uint64_t v;
      // Drains the eventfd counter so it does not keep poll returning; only the wake-up matters,
      // not the value.
      ssize_t ignored = read(ctl.io.wakeFd, &v, sizeof v);
      (void)ignored;
    }
    if (p[0].revents & POLLIN) {
      char buf[4096];
      ssize_t n = read(master, buf, sizeof buf);
      // Zero or failed reads, as when no slave side is open, are ignored and the loop keeps going.
      if (n > 0) handleInput(ctl, buf, static_cast<size_t>(n));
    }
    outputWaiting = writeOutput(ctl, master);
  }
}

}  // namespace

// Setup order: open and unlock the master, open the slave, make it raw, publish the modem lines,
// then the symlink; each failure closes the fds opened so far.
bool openPtyConsole(Controller& ctl, PtyConsole& pty, const std::string& linkPath,
                    std::string* error) {
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    *error = std::string("cannot open a pseudo-terminal: ") + strerror(errno);
    if (master >= 0) close(master);
    return false;
  }
  char name[256];
  if (ptsname_r(master, name, sizeof name) != 0) {
    *error = std::string("cannot name the pseudo-terminal: ") + strerror(errno);
    close(master);
    return false;
  }
  // Holding the slave open here keeps the pty alive while the station closes and reopens it.
  int slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) {
    *error = std::string("cannot open ") + name + ": " + strerror(errno);
    close(master);
    return false;
  }
  termios t{};
  tcgetattr(slave, &t);
  // Raw mode at 38400 baud until the station changes it; CLOCAL ignores the modem control lines
  // and CREAD enables receiving.
  cfmakeraw(&t);
  cfsetispeed(&t, B38400);
  cfsetospeed(&t, B38400);
  t.c_cflag |= CLOCAL | CREAD;
  tcsetattr(slave, TCSANOW, &t);
  // Non-blocking master, which writeOutput relies on to stop at a full buffer instead of stalling
  // the thread.
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  // A live console: clear to send, data set ready, carrier; DTR and RTS as
  // the station sets them (seen through the test rig's modem lines preload).
  if (!ctl.modemLines.publish(name, modem_lines::kDefaultFarLines, error)) {
    close(slave);
    close(master);
    return false;
  }

  if (!linkPath.empty()) {
    struct stat sb {};
    // An existing symlink is replaced, but any other file at that path is left untouched and the
    // open fails.
    if (lstat(linkPath.c_str(), &sb) == 0) {
      if (!S_ISLNK(sb.st_mode)) {
        *error = linkPath + " exists and is not a symlink; remove it or choose another --link path";
        close(slave);
        close(master);
        return false;
      }
      unlink(linkPath.c_str());
    }
    if (symlink(name, linkPath.c_str()) != 0) {
      *error = "cannot create the symlink " + linkPath + ": " + strerror(errno);
      close(slave);
      close(master);
      return false;
    }
    pty.linkPath = linkPath;
  }
  // The eventfd lets other threads wake the console loop when they queue output.
  ctl.io.wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  pty.masterFd = master;
  ctl.slaveFd = slave;
  ctl.ptyPath = name;
  return true;
}

void startPtyConsole(Controller& ctl, PtyConsole& pty) {
  int master = pty.masterFd;
  // Captures the fd by value and the controller by reference, so ctl must outlive the thread.
  pty.thread = std::thread([&ctl, master] { consoleLoop(ctl, master); });
}

void closePtyConsole(Controller& ctl, PtyConsole& pty) {
  // Blocks until consoleLoop returns, which it does only once ctl.stopFd is readable or poll
  // fails.
  if (pty.thread.joinable()) pty.thread.join();
  {
    std::lock_guard<std::mutex> lock(ctl.io.mu);
    // Drops any unsent flood and wakes waiters on io.changed so none blocks on output that will
    // never be written.
    ctl.io.floodLeft = 0;
    ctl.io.changed.notify_all();
  }
  if (!pty.linkPath.empty()) {
    char target[256] = "";
    // The link is removed only if it still names this pty, so a link since pointed elsewhere is
    // kept.
    ssize_t n = readlink(pty.linkPath.c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, static_cast<size_t>(n)) == ctl.ptyPath)
      unlink(pty.linkPath.c_str());
  }
  closeFd(pty.masterFd);
  closeFd(ctl.slaveFd);
  closeFd(ctl.io.wakeFd);
}

LineSettings readLineSettings(int ttyFd) {
  LineSettings s;
  termios t{};
  // On failure the defaults are returned, with baud 0.
  if (tcgetattr(ttyFd, &t) != 0) return s;
  speed_t code = cfgetospeed(&t);
  // A speed code missing from kBauds leaves baud at 0.
  for (const BaudEntry& e : kBauds)
    if (e.code == code) s.baud = e.baud;
  switch (t.c_cflag & CSIZE) {
    case CS5:
      s.dataBits = 5;
      break;
    case CS6:
      s.dataBits = 6;
      break;
    case CS7:
      s.dataBits = 7;
      break;
    default:
      s.dataBits = 8;
      break;
  }
  if (!(t.c_cflag & PARENB)) {
    s.parity = "none";
  } else if (t.c_cflag & CMSPAR) {
    s.parity = (t.c_cflag & PARODD) ? "mark" : "space";
  } else {
    s.parity = (t.c_cflag & PARODD) ? "odd" : "even";
  }
  s.stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
  return s;
}

std::string lineSettingsText(const LineSettings& s) {
  return "baud=" + std::to_string(s.baud) + " data=" + std::to_string(s.dataBits) +
         " parity=" + s.parity + " stop=" + std::to_string(s.stopBits);
}

}  // namespace vctl
