// vyr-eth-sim: the virtual VYR-ETH controller. Starts the console, the
// TFTP and FTP servers, the motion endpoint and the control interface on
// loopback, writes the ready file, and runs until SIGTERM or SIGINT.
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "console_dialogue.h"
#include "control_server.h"
#include "controller.h"
#include "ftp_server.h"
#include "motion_server.h"
#include "net.h"
#include "options.h"
#include "pty_console.h"
#include "ready_file.h"
#include "tftp_server.h"

using namespace vctl;

namespace {

// The parent folders come before their children in the list, so each mkdir finds its parent. An
// existing folder counts as success.
bool makeFolders(const std::string& root, std::string* error) {
  for (const std::string& dir : {root, root + "/update", root + "/home", root + "/home/user"}) {
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
      *error = "cannot create the sandbox folder " + dir + ": " + strerror(errno);
      return false;
    }
  }
  return true;
}

// Falls back to the path as given when realpath fails.
std::string absolutePath(const std::string& path) {
  char buf[PATH_MAX];
  if (realpath(path.c_str(), buf)) return buf;
  return path;
}

// Prints the message and gives the exit status 1 used for startup failures.
int fail(const std::string& message) {
  fprintf(stderr, "vyr-eth-sim: %s\n", message.c_str());
  return 1;
}

}  // namespace

// Exit status is 2 for bad options, 1 for a startup failure and 0 after a signal-triggered stop.
int main(int argc, char** argv) {
  SimOptions opt;
  std::string error;
  if (!parseOptions(argc, argv, &opt, &error)) {
    fprintf(stderr, "vyr-eth-sim: %s; see vyr-eth-sim --help\n", error.c_str());
    return 2;
  }
  if (opt.help) {
    fputs(usageText().c_str(), stdout);
    return 0;
  }
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  // Blocked before any thread is created, so every server thread inherits the mask and only the
  // sigwait below receives these signals.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // threads inherit the mask
  // Writes to a peer that has closed return an error instead of killing the process.
  signal(SIGPIPE, SIG_IGN);

  if (!makeFolders(opt.root, &error)) return fail(error);
  in_addr host{};
  parseLoopbackAddress(opt.host, &host);

  Controller ctl;
  ctl.root = absolutePath(opt.root);
  ctl.hostText = opt.host;
  ctl.startInFirmware = opt.firmware;
  // The servers watch this descriptor; the single write during shutdown makes it readable and
  // wakes every poll.
  ctl.stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);

  PtyConsole pty;
  TftpServer tftp;
  TcpService ftp, motion, control;
  // && stops at the first failure, leaving the message from that step in `error`.
  bool ok = openPtyConsole(ctl, pty, opt.linkPath, &error) &&
            openTftpServer(ctl, tftp, host, static_cast<uint16_t>(opt.tftpPort), &error);
  if (ok) {
    // Reset and banner run under the state lock because the console thread has not started yet but
    // shares this state.
    std::lock_guard<std::mutex> lock(ctl.mu);
    resetToPowerOn(ctl);
    consolePrint(ctl, ctl.state.mode == Mode::Firmware
                          ? firmwareBanner(ctl.state.runningVersion, 0x80030000u)
                          : bootMonitorBanner() + kBootPrompt);
  }
  if (ok) {
    // Thread creation reports failure by throwing std::system_error, which becomes an ordinary
    // startup error here.
    try {
      startPtyConsole(ctl, pty);
      startTftpServer(ctl, tftp);
    } catch (const std::system_error& e) {
      error = std::string("cannot start the console and TFTP threads: ") + e.what();
      ok = false;
    }
    ok = ok && startFtpServer(ctl, ftp, host, static_cast<uint16_t>(opt.ftpPort), &error) &&
         startMotionServer(ctl, motion, host, static_cast<uint16_t>(opt.motionPort), &error) &&
         startControlServer(ctl, control, host, static_cast<uint16_t>(opt.controlPort), &error);
  }
  ReadyInfo info;
  if (ok) {
    info.pty = ctl.ptyPath;
    info.link = opt.linkPath;
    info.host = opt.host;
    info.root = ctl.root;
    info.pid = static_cast<int>(getpid());
    info.tftpPort = ctl.tftpPort;
    info.ftpPort = ctl.ftpPort;
    info.motionPort = ctl.motionPort;
    info.controlPort = ctl.controlPort;
    printf("vyr-eth-sim: console %s%s%s\n", ctl.ptyPath.c_str(),
           opt.linkPath.empty() ? "" : " linked as ", opt.linkPath.c_str());
    printf("vyr-eth-sim: tftp %s:%d  ftp %s:%d  motion %s:%d  control %s:%d\n", opt.host.c_str(),
           ctl.tftpPort, opt.host.c_str(), ctl.ftpPort, opt.host.c_str(), ctl.motionPort,
           opt.host.c_str(), ctl.controlPort);
    printf("vyr-eth-sim: files in %s; %s; stop with Ctrl-C\n", ctl.root.c_str(),
           opt.firmware ? "firmware running" : "boot monitor waiting");
    fflush(stdout);
    // Written only after every server is listening, so the ports it records are the bound ones. A
    // write failure turns into the failure path.
    if (!opt.readyFile.empty()) ok = writeReadyFile(opt.readyFile, info, &error);
  }
  int status = 0;
  if (ok) {
    int sig = 0;
    sigwait(&signals, &sig);
    printf("vyr-eth-sim: stopping (signal %d)\n", sig);
    fflush(stdout);
  } else {
    status = fail(error);
  }
  // Shutdown order: set the flag, wake poll-based waits through stopFd, wake waiters on the io
  // condition, then close the services.
  ctl.stopping = true;
  uint64_t one = 1;
  ssize_t ignored = write(ctl.stopFd, &one, sizeof one);
  (void)ignored;
  {
    std::lock_guard<std::mutex> lock(ctl.io.mu);
    ctl.io.changed.notify_all();
  }
  closeTcpService(control);
  closeTcpService(motion);
  closeTcpService(ftp);
  closeTftpServer(tftp);
  closePtyConsole(ctl, pty);
  // `ok` is still true only if the ready file was written, so a file that was never created is not
  // removed.
  if (!opt.readyFile.empty() && ok) unlink(opt.readyFile.c_str());
  close(ctl.stopFd);
  return status;
}
