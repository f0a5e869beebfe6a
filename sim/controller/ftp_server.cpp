// One FTP session per connection: USER/PASS (anonymous), SYST, FEAT, PWD,
// CWD, CDUP, TYPE, MODE, STRU, PASV, EPSV, STOR, NOOP, QUIT. Active mode
// (PORT, EPRT) is refused. Uploads land in a temporary file that is renamed
// once complete, so a broken transfer never leaves half a file.
#include "ftp_server.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>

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
    snprintf(text, sizeof text, "227 Entering Passive Mode (%u,%u,%u,%u,%u,%u)", a >> 24, (a >> 16) & 255,
             (a >> 8) & 255, a & 255, port >> 8, port & 255);
    reply(s, text);
}

// Reads the data connection to its end; false with *why on failure.
bool receiveData(FtpSession& s, std::string* data, std::string* why) {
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
    bool ok = true;
    for (;;) {
        rc = waitReadable(dfd, s.ctl.stopFd, kDataTimeoutMs);
        if (rc <= 0) {
            *why = "426 Data connection stalled or the server is stopping; nothing was stored";
            ok = false;
            break;
        }
        char buf[65536];
        ssize_t n = recv(dfd, buf, sizeof buf, 0);
        if (n == 0) break;
        if (n < 0) {
            *why = "426 Data connection broken; nothing was stored";
            ok = false;
            break;
        }
        if (data->size() + static_cast<size_t>(n) > kMaxUpload) {
            *why = "552 File larger than 256 MiB; nothing was stored";
            ok = false;
            break;
        }
        data->append(buf, static_cast<size_t>(n));
    }
    close(dfd);
    return ok;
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
    reply(s, "150 Ready to receive " + path.fileName + " into " + path.folder);
    std::string data, why;
    if (!receiveData(s, &data, &why)) {
        reply(s, why);
        return;
    }
    if (!s.binary) data = fromAsciiType(data);
    std::string folder = s.ctl.root + path.folder;
    std::string finalPath = folder + "/" + path.fileName;
    std::string partPath = folder + "/." + path.fileName + ".part";
    {
        std::ofstream out(partPath, std::ios::binary | std::ios::trunc);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        if (!out) {
            reply(s, "451 Cannot write " + path.folder + "/" + path.fileName + " on the controller; nothing was stored");
            std::remove(partPath.c_str());
            return;
        }
    }
    if (std::rename(partPath.c_str(), finalPath.c_str()) != 0) {
        std::remove(partPath.c_str());
        reply(s, "451 Cannot store " + path.folder + "/" + path.fileName + "; nothing was stored");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(s.ctl.mu);
        addEvent(s.ctl, "ftp stored " + path.folder.substr(1) + "/" + path.fileName + " " + std::to_string(data.size()));
    }
    reply(s, "226 Stored " + std::to_string(data.size()) + " bytes in " + path.folder + "/" + path.fileName);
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
    if (verb == "PWD" || verb == "XPWD") return reply(s, "257 \"" + s.cwd + "\" is the current folder");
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
    if (verb == "MODE") return reply(s, upper(arg) == "S" ? "200 Mode S" : "504 Only stream mode (MODE S)");
    if (verb == "STRU") return reply(s, upper(arg) == "F" ? "200 Structure F" : "504 Only file structure (STRU F)");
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
    if (verb == "MKD" || verb == "RMD" || verb == "DELE" || verb == "RNFR" || verb == "RNTO" || verb == "APPE")
        return reply(s, "550 Not allowed: the folders are fixed and only STOR is supported");
    return reply(s, "502 Command " + verb + " is not implemented");
}

void serveFtp(Controller& ctl, int fd, in_addr host) {
    FtpSession s{ctl, fd, host, LineReader{}};
    s.reader.fd = fd;
    bool refuse, inBootMonitor;
    {
        std::lock_guard<std::mutex> lock(ctl.mu);
        refuse = ctl.faults.ftpRefuse;
        inBootMonitor = ctl.state.mode != Mode::Firmware;
        addEvent(ctl, std::string("ftp connection") + (refuse ? " refused (fault)" : inBootMonitor ? " refused (pmon)" : ""));
    }
    if (refuse) {
        reply(s, "421 FTP refused by the controller (fault 'ftp refuse' is set); try again later");
        return;
    }
    if (inBootMonitor) {
        reply(s, "421 The controller is in the boot monitor; FTP works only while the firmware runs (start it with g 80030000)");
        return;
    }
    if (!reply(s, "220 VYR-ETH controller FTP ready; log in as anonymous")) return;
    for (;;) {
        std::string line;
        int rc = readLine(s.reader, &line, ctl.stopFd, kIdleTimeoutMs, 4096);
        if (rc == 0) {
            reply(s, "421 Idle for too long; closing the connection");
            break;
        }
        if (rc < 0) break;
        size_t space = line.find(' ');
        std::string verb = upper(line.substr(0, space));
        std::string arg = space == std::string::npos ? "" : line.substr(space + 1);
        if (!command(s, verb, arg)) break;
    }
    closeFd(s.pasvFd);
}

}  // namespace

std::string fromAsciiType(const std::string& data) {
    std::string out;
    out.reserve(data.size());
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n') continue;
        out += data[i];
    }
    return out;
}

bool startFtpServer(Controller& ctl, TcpService& service, in_addr host, uint16_t port, std::string* error) {
    service.name = "ftp";
    service.listenFd = listenTcp(host, port, &ctl.ftpPort, error);
    if (service.listenFd < 0) {
        *error = "FTP server: " + *error;
        return false;
    }
    startTcpService(ctl, service, [host](Controller& c, int fd) { serveFtp(c, fd, host); });
    return true;
}

}  // namespace vctl
