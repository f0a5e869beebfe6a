// One FTP session per connection: USER/PASS (any name, any password),
// SYST, FEAT, OPTS, PWD, CWD, CDUP, TYPE, MODE, STRU, PASV, EPSV, STOR, NOOP,
// QUIT; PORT and EPRT are refused (passive mode only). Each line is taken
// apart by ftp_command; an overlong one ends the session. Each upload is
// written as it arrives into a temporary file of its own beside the target
// and renamed onto the target only when complete; an upload that fails, or
// whose control connection closes before its data ends, is removed, so a
// name only ever holds one whole upload.
#include "ftp_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ftp_command.h"
#include "ftp_paths.h"
#include "net.h"

namespace vctl {

namespace {

const int kIdleTimeoutMs = 300000;
const int kDataTimeoutMs = 15000;
const size_t kMaxUpload = 256u << 20;

struct FtpSession {
  Controller& ctl;
  int fd;
  in_addr host;
  LineReader reader;
  bool userGiven = false;
  bool loggedIn = false;
  std::string cwd = "/";
  bool binary = false;
  int pasvFd = -1;
};

bool reply(FtpSession& s, const std::string& text) { return sendAll(s.fd, text + "\r\n"); }

bool firmwareRuns(Controller& ctl) {
  std::lock_guard<std::mutex> lock(ctl.mu);
  return ctl.state.mode == Mode::Firmware;
}

// Upper-cases the argument of TYPE, MODE and STRU.
std::string upper(const std::string& s) {
  std::string u;
  for (char c : s) u += static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return u;
}

void openPassive(FtpSession& s, bool extended) {
  closeFd(s.pasvFd);
  std::string error;
  uint16_t port = 0;
  s.pasvFd = listenTcp(s.host, 0, &port, &error);
  if (s.pasvFd < 0) {
    reply(s, "425 Cannot open a passive port: " + error);
    return;
  }
  if (extended) {
    reply(s, "229 Entering Extended Passive Mode (|||" + std::to_string(port) + "|)");
    return;
  }
  uint32_t a = ntohl(s.host.s_addr);
  char text[128];
  snprintf(text, sizeof text, "227 Entering Passive Mode (%u,%u,%u,%u,%u,%u)", a >> 24,
           (a >> 16) & 255, (a >> 8) & 255, a & 255, port >> 8, port & 255);
  reply(s, text);
}

// An upload on its way into its own temporary file.
struct Upload {
  std::string shownPath;  // "/update/name"
  std::string tempPath;
  int fd = -1;
  bool pendingCr = false;  // ASCII type: a CR whose next byte is still to come
  uint64_t received = 0;
  uint64_t stored = 0;
};

// Appends `n` bytes of an ASCII-type transfer with CR LF turned into LF; a
// CR at the end waits in *pendingCr for the next bytes.
void appendFromAscii(const char* p, size_t n, bool* pendingCr, std::string* out) {
  for (size_t i = 0; i < n; ++i) {
    if (*pendingCr) {
      *pendingCr = false;
      if (p[i] == '\n') {
        *out += '\n';
        continue;
      }
      *out += '\r';
    }
    if (p[i] == '\r') {
      *pendingCr = true;
    } else {
      *out += p[i];
    }
  }
}

bool writeAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool writeUpload(FtpSession& s, Upload& up, const char* p, size_t n) {
  if (s.binary) {
    up.stored += n;
    return writeAll(up.fd, p, n);
  }
  std::string plain;
  appendFromAscii(p, n, &up.pendingCr, &plain);
  up.stored += plain.size();
  return writeAll(up.fd, plain.data(), plain.size());
}

// Takes what has arrived on the control connection during a transfer into
// the session's reader (commands wait there until the transfer has ended).
// False when the control connection has closed or broken.
bool takeControlBytes(FtpSession& s) {
  char buf[4096];
  ssize_t n = recv(s.fd, buf, sizeof buf, MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return true;
  if (n <= 0) {
    s.reader.closed = true;
    return false;
  }
  s.reader.buffer.append(buf, static_cast<size_t>(n));
  return true;
}

// Reads the data connection to its end into the upload, watching the
// control connection meanwhile. False with the reply in *why on failure.
bool receiveData(FtpSession& s, Upload& up, std::string* why) {
  int rc = waitReadable(s.pasvFd, s.ctl.stopFd, kDataTimeoutMs);
  if (rc <= 0) {
    *why = "425 No data connection arrived; connect to the passive port and send again";
    return false;
  }
  int dfd = accept4(s.pasvFd, nullptr, nullptr, SOCK_CLOEXEC);
  closeFd(s.pasvFd);
  if (dfd < 0) {
    *why = "425 Cannot accept the data connection";
    return false;
  }
  const std::string controlGone =
      "426 The control connection closed before the data ended; nothing was stored";
  bool ok = true;
  for (;;) {
    // The control connection is watched until a few lines wait unread
    // (a client that pipelines a whole session); then only the data.
    bool watchControl = !s.reader.closed && s.reader.buffer.size() <= 4 * kFtpMaxCommandLine;
    pollfd p[3] = {{s.ctl.stopFd, POLLIN, 0}, {dfd, POLLIN, 0}, {s.fd, POLLIN, 0}};
    rc = poll(p, watchControl ? 3 : 2, kDataTimeoutMs);
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0 || p[0].revents) {
      *why = "426 Data connection stalled or the server is stopping; nothing was stored";
      ok = false;
      break;
    }
    if (watchControl && p[2].revents && !takeControlBytes(s)) {
      *why = controlGone;
      ok = false;
      break;
    }
    if (!p[1].revents) continue;
    char buf[65536];
    ssize_t n = recv(dfd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) break;
    if (n < 0) {
      *why = "426 Data connection broken; nothing was stored";
      ok = false;
      break;
    }
    up.received += static_cast<uint64_t>(n);
    if (up.received > kMaxUpload) {
      *why = "552 File larger than 256 MiB; nothing was stored";
      ok = false;
      break;
    }
    if (!writeUpload(s, up, buf, static_cast<size_t>(n))) {
      *why = "451 Cannot write " + up.shownPath + " on the controller (" + strerror(errno) +
             "); nothing was stored";
      ok = false;
      break;
    }
  }
  close(dfd);
  // A client that closed the control connection before the data's end has
  // its close already queued here: look once more before keeping anything.
  if (ok && !s.reader.closed && waitReadable(s.fd, -1, 0) == 1 && !takeControlBytes(s)) {
    *why = controlGone;
    ok = false;
  }
  if (ok && up.pendingCr) {
    up.pendingCr = false;
    ++up.stored;
    if (!writeAll(up.fd, "\r", 1)) {
      *why = "451 Cannot write " + up.shownPath + " on the controller (" + strerror(errno) +
             "); nothing was stored";
      ok = false;
    }
  }
  return ok;
}

void storeEvent(Controller& ctl, const std::string& text) {
  std::lock_guard<std::mutex> lock(ctl.mu);
  addEvent(ctl, text);
}

void store(FtpSession& s, const std::string& arg) {
  if (!firmwareRuns(s.ctl)) {
    reply(s, "421 The controller is in the boot monitor; FTP works only while the firmware runs");
    return;
  }
  FtpPathCheck path = resolveFtpUpload(s.cwd, arg);
  if (!path.ok) {
    reply(s, std::to_string(path.code) + " " + path.message);
    return;
  }
  if (s.pasvFd < 0) {
    reply(s, "425 Send PASV (or EPSV) first; active mode is not supported");
    return;
  }
  std::string folder = s.ctl.root + path.folder;
  std::string finalPath = folder + "/" + path.fileName;
  Upload up;
  up.shownPath = path.folder + "/" + path.fileName;
  // Hidden, and unique to this upload: a name shared by concurrent
  // uploads never shares its temporary file.
  up.tempPath = folder + "/." + path.fileName.substr(0, 200) + ".XXXXXX.part";
  up.fd = mkostemps(&up.tempPath[0], 5, O_CLOEXEC);
  if (up.fd < 0) {
    reply(s, "451 Cannot create a file in " + path.folder + " on the controller (" +
                 strerror(errno) + "); nothing was stored");
    closeFd(s.pasvFd);
    return;
  }
  fchmod(up.fd, 0644);
  reply(s, "150 Ready to receive " + path.fileName + " into " + path.folder);
  std::string why;
  bool ok = receiveData(s, up, &why);
  if (close(up.fd) != 0 && ok) {
    why = "451 Cannot write " + up.shownPath + " on the controller (" + strerror(errno) +
          "); nothing was stored";
    ok = false;
  }
  if (ok && std::rename(up.tempPath.c_str(), finalPath.c_str()) != 0) {
    why = "451 Cannot store " + up.shownPath + " (" + strerror(errno) + "); nothing was stored";
    ok = false;
  }
  if (!ok) {
    unlink(up.tempPath.c_str());
    storeEvent(s.ctl, "ftp not stored " + up.shownPath.substr(1) + ": " + why.substr(4));
    reply(s, why);
    return;
  }
  storeEvent(s.ctl, "ftp stored " + up.shownPath.substr(1) + " " + std::to_string(up.stored));
  reply(s, "226 Stored " + std::to_string(up.stored) + " bytes in " + up.shownPath);
}

// Handles one command; false ends the session.
bool command(FtpSession& s, const std::string& verb, const std::string& arg) {
  if (verb == "QUIT") {
    reply(s, "221 Goodbye");
    return false;
  }
  if (verb == "USER") {
    s.userGiven = true;
    s.loggedIn = false;
    return reply(s, "331 User " + arg + " accepted (anonymous); send any password");
  }
  if (verb == "PASS") {
    if (!s.userGiven) return reply(s, "503 Send USER first");
    s.loggedIn = true;
    return reply(s, "230 Logged in; uploads go to /update and /home/user");
  }
  if (verb == "NOOP") return reply(s, "200 OK");
  if (verb == "SYST") return reply(s, "215 UNIX Type: L8");
  if (verb == "FEAT") return reply(s, "211-Features:\r\n PASV\r\n EPSV\r\n211 End");
  if (verb == "OPTS") return reply(s, "200 OK");
  if (!s.loggedIn) return reply(s, "530 Log in first: USER anonymous, then any PASS");
  if (verb == "PWD" || verb == "XPWD")
    return reply(s, "257 \"" + s.cwd + "\" is the current folder");
  if (verb == "CWD" || verb == "CDUP" || verb == "XCUP") {
    FtpPathCheck r = resolveFtpFolder(s.cwd, verb == "CWD" ? arg : std::string());
    if (verb != "CWD") {
      size_t slash = s.cwd.find_last_of('/');
      r = resolveFtpFolder("/", slash == 0 ? "/" : s.cwd.substr(0, slash));
    }
    if (!r.ok) return reply(s, "550 " + r.message);
    s.cwd = r.folder;
    return reply(s, "250 Folder is now " + s.cwd);
  }
  if (verb == "TYPE") {
    std::string t = upper(arg);
    if (t == "I" || t == "L 8") {
      s.binary = true;
      return reply(s, "200 Type set to I (binary)");
    }
    if (t == "A" || t == "A N") {
      s.binary = false;
      return reply(s, "200 Type set to A (ASCII)");
    }
    return reply(s, "504 Type " + arg + " is not supported; use TYPE I or TYPE A");
  }
  if (verb == "MODE")
    return reply(s, upper(arg) == "S" ? "200 Mode S" : "504 Only stream mode (MODE S)");
  if (verb == "STRU")
    return reply(s, upper(arg) == "F" ? "200 Structure F" : "504 Only file structure (STRU F)");
  if (verb == "PASV" || verb == "EPSV") {
    openPassive(s, verb == "EPSV");
    return true;
  }
  if (verb == "PORT" || verb == "EPRT" || verb == "LPRT")
    return reply(s, "502 Active mode is not supported; use passive mode (PASV)");
  if (verb == "STOR") {
    store(s, arg);
    return true;
  }
  if (verb == "RETR" || verb == "LIST" || verb == "NLST" || verb == "SIZE" || verb == "MDTM")
    return reply(s, "550 The controller only receives files; nothing to list or download");
  if (verb == "MKD" || verb == "RMD" || verb == "DELE" || verb == "RNFR" || verb == "RNTO" ||
      verb == "APPE")
    return reply(s, "550 Not allowed: the folders are fixed and only STOR is supported");
  return reply(s, "502 Command " + verb + " is not implemented");
}

// Sends a last reply and ends our side; what the client still sends is
// read away so that it gets the reply and an orderly end, not a reset.
void endAfterRefusal(FtpSession& s, const std::string& text) {
  reply(s, text);
  shutdown(s.fd, SHUT_WR);
  char drain[4096];
  while (recv(s.fd, drain, sizeof drain, MSG_DONTWAIT) > 0) {
  }
}

void serveFtp(Controller& ctl, int fd, in_addr host) {
  FtpSession s{ctl, fd, host, LineReader{}};
  s.reader.fd = fd;
  bool refuse, inBootMonitor;
  {
    std::lock_guard<std::mutex> lock(ctl.mu);
    refuse = ctl.faults.ftpRefuse;
    inBootMonitor = ctl.state.mode != Mode::Firmware;
    addEvent(ctl, std::string("ftp connection") + (refuse          ? " refused (fault)"
                                                   : inBootMonitor ? " refused (pmon)"
                                                                   : ""));
  }
  if (refuse) {
    reply(s, "421 FTP refused by the controller (fault 'ftp refuse' is set); try again later");
    return;
  }
  if (inBootMonitor) {
    reply(s,
          "421 The controller is in the boot monitor; FTP works only while the firmware runs "
          "(start it with g 80030000)");
    return;
  }
  if (!reply(s, "220 VYR-ETH controller FTP ready; log in as anonymous")) return;
  // One byte more than the longest line: room for a CR before the LF.
  const size_t maxRead = kFtpMaxCommandLine + 1;
  for (;;) {
    std::string line;
    int rc = readLine(s.reader, &line, ctl.stopFd, kIdleTimeoutMs, maxRead);
    if (rc == 0) {
      reply(s, "421 Idle for too long; closing the connection");
      break;
    }
    if (rc < 0 && s.reader.buffer.size() > maxRead) {  // no line end within the limit
      endAfterRefusal(s, ftpRefusalReply(FtpLineStatus::TooLong));
      break;
    }
    if (rc < 0) break;
    FtpCommand cmd = parseFtpCommand(line);
    if (cmd.status != FtpLineStatus::Ok) {
      if (ftpRefusalEndsSession(cmd.status)) {
        endAfterRefusal(s, ftpRefusalReply(cmd.status));
        break;
      }
      if (!reply(s, ftpRefusalReply(cmd.status))) break;
      continue;
    }
    if (!command(s, cmd.verb, cmd.argument)) break;
  }
  closeFd(s.pasvFd);
}

}  // namespace

std::string fromAsciiType(const std::string& data) {
  std::string out;
  out.reserve(data.size());
  bool pendingCr = false;
  appendFromAscii(data.data(), data.size(), &pendingCr, &out);
  if (pendingCr) out += '\r';
  return out;
}

bool startFtpServer(Controller& ctl, TcpService& service, in_addr host, uint16_t port,
                    std::string* error) {
  service.name = "ftp";
  service.listenFd = listenTcp(host, port, &ctl.ftpPort, error);
  if (service.listenFd < 0) {
    *error = "FTP server: " + *error;
    return false;
  }
  service.refusal = [](const std::string& reason) { return "421 " + reason + "\r\n"; };
  return startTcpService(
      ctl, service, [host](Controller& c, int fd) { serveFtp(c, fd, host); }, error);
}

}  // namespace vctl
