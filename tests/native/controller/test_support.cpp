// Test helpers: our own small protocol clients, pty access, processes.
#include "test_support.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "sim_launcher.h"

namespace vtest {

using Clock = std::chrono::steady_clock;

namespace {

// Negative once the deadline has passed; callers treat any value of 0 or less as expired.
long long msLeft(Clock::time_point deadline) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
}

}  // namespace

vctl::SimLaunchOptions simOptions(bool firmware, const std::string& linkPath) {
  vctl::SimLaunchOptions o;
  o.firmware = firmware;
  o.linkPath = linkPath;
  return o;
}

// addrLen gives the address bytes of each record type 0–9, and type indexes it directly, so type
// must be in that range. The count byte covers the address, the data and the checksum. The
// checksum is the one's complement of the low byte of the sum of the count, address and data
// bytes. For example, sRecord(1, 0x1000, "") gives bytes 03 10 00 with sum 0x13, so its checksum
// is 0xEC and the line is "S1031000EC".
std::string sRecord(int type, uint32_t address, const std::string& data) {
  static const int addrLen[10] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};
  int n = addrLen[type];
  std::vector<unsigned> bytes;
  bytes.push_back(static_cast<unsigned>(n + data.size() + 1));
  // Writes the address big-endian, taking only its low n bytes.
  for (int i = n - 1; i >= 0; --i) bytes.push_back((address >> (8 * i)) & 0xff);
  for (char c : data) bytes.push_back(static_cast<unsigned char>(c));
  unsigned sum = 0;
  for (unsigned b : bytes) sum += b;
  bytes.push_back(~sum & 0xff);
  std::string line = "S" + std::to_string(type);
  // Two upper-case digits plus the terminating NUL fit here, because every value is at most 0xff.
  char hex[4];
  for (unsigned b : bytes) {
    snprintf(hex, sizeof hex, "%02X", b);
    line += hex;
  }
  return line;
}

// Data byte i is i*7 modulo 256, written as S3 records of 16 bytes, the last one shorter. For
// example, 100 bytes give six full records and one of 4, so 9 lines in all. With dataBytes 0 the
// image holds only the S0 and S7 lines.
std::string sRecordImage(const std::string& header, uint32_t address, size_t dataBytes) {
  std::string image = sRecord(0, 0, header) + "\n";
  for (size_t done = 0; done < dataBytes; done += 16) {
    std::string chunk;
    for (size_t i = done; i < dataBytes && i < done + 16; ++i) chunk += static_cast<char>(i * 7);
    image += sRecord(3, address + static_cast<uint32_t>(done), chunk) + "\n";
  }
  return image + sRecord(7, address, "") + "\n";
}

PtyPort::~PtyPort() { vctl::closeFd(fd); }

bool openPty(PtyPort& port, const std::string& path) {
  port.fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (port.fd < 0) return false;
  // Raw mode passes bytes through unchanged, with no echo and no line editing. Errors from
  // tcgetattr and tcsetattr are not checked.
  termios t{};
  tcgetattr(port.fd, &t);
  cfmakeraw(&t);
  tcsetattr(port.fd, TCSANOW, &t);
  tcflush(port.fd, TCIFLUSH);  // drop the power-on banner
  return true;
}

bool writePty(PtyPort& port, const std::string& bytes) {
  // Makes a single write; a short write is reported as false and is not retried.
  return write(port.fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

// Everything read is appended to port.received and kept, so a caller can pass the returned
// position as `from` to look for the next reply after the previous one. A poll that times out or
// fails goes back to the loop, where the deadline check returns npos.
size_t readUntil(PtyPort& port, const std::string& needle, int timeoutMs, size_t from) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    size_t at = port.received.find(needle, from);
    if (at != std::string::npos) return at + needle.size();
    long long left = msLeft(deadline);
    if (left <= 0) return std::string::npos;
    pollfd p{port.fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[4096];
    ssize_t n = read(port.fd, buf, sizeof buf);
    if (n > 0) port.received.append(buf, static_cast<size_t>(n));
  }
}

// ---- TFTP ----

namespace {

// Two bytes, high byte first: the network byte order of TFTP header fields. get16 reads p[at] and
// p[at+1], so it needs at+1 < p.size().
std::string u16(unsigned v) {
  return std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xff)};
}
unsigned get16(const std::string& p, size_t at) {
  return (static_cast<unsigned char>(p[at]) << 8) | static_cast<unsigned char>(p[at + 1]);
}

}  // namespace

struct Udp {
  int fd = -1;
  ~Udp() { vctl::closeFd(fd); }
};

namespace {

// Binds to loopback with port 0, so the system picks a free source port for the socket.
bool udpOpen(Udp& u) {
  u.fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return u.fd >= 0 && bind(u.fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
}

void udpSend(Udp& u, const sockaddr_in& to, const std::string& p) {
  sendto(u.fd, p.data(), p.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

// Reads one datagram of at most 1024 bytes. Returns false both on time-out and on a receive error.
bool udpReceive(Udp& u, int timeoutMs, std::string* p, sockaddr_in* from) {
  pollfd pf{u.fd, POLLIN, 0};
  if (poll(&pf, 1, timeoutMs) <= 0) return false;
  char buf[1024];
  socklen_t len = sizeof *from;
  ssize_t n = recvfrom(u.fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(from), &len);
  if (n < 0) return false;
  p->assign(buf, static_cast<size_t>(n));
  return true;
}

sockaddr_in loopback(uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sa.sin_port = htons(port);
  return sa;
}

}  // namespace

// Uses a fresh socket for each call and accepts a reply from any source. The result is "" both
// when no socket can be opened and on time-out.
std::string tftpExchange(uint16_t port, const std::string& packet, int timeoutMs) {
  Udp u;
  if (!udpOpen(u)) return "";
  udpSend(u, loopback(port), packet);
  std::string reply;
  sockaddr_in from{};
  return udpReceive(u, timeoutMs, &reply, &from) ? reply : "";
}

namespace {

// Converts to netascii: LF becomes CR LF and a bare CR becomes CR NUL.
std::string toNetascii(const std::string& data) {
  std::string out;
  for (char c : data) {
    if (c == '\n')
      out += "\r\n";
    else if (c == '\r')
      out += std::string("\r\0", 2);
    else
      out += c;
  }
  return out;
}

}  // namespace

// Sends a write request (opcode 2) to `port`. The source of the first reply becomes `server`, and
// each DATA packet goes there, while a repeated request still goes to `port`. The file is sent as
// blocks = size/512 + 1, so the last block is always shorter than 512. For example, 1000 bytes
// give blocks of 512 and 488, and 1024 bytes give two full blocks plus an empty third. Success is
// the ACK of the last block.
TftpPutResult tftpPut(uint16_t port, const std::string& fileName, const std::string& data,
                      const TftpPutOptions& o) {
  TftpPutResult r;
  Udp u;
  if (!udpOpen(u)) {
    r.error = "no UDP socket";
    return r;
  }
  std::string payload = o.mode == "netascii" ? toNetascii(data) : data;
  sockaddr_in server = loopback(port);
  udpSend(u, server, u16(2) + fileName + std::string(1, '\0') + o.mode + std::string(1, '\0'));
  size_t blocks = payload.size() / 512 + 1;
  unsigned expectAck = 0;
  bool haveTid = false;
  bool ignoredOnce = false;
  for (;;) {
    std::string p;
    sockaddr_in from{};
    if (!udpReceive(u, o.timeoutMs, &p, &from)) {
      r.error = "no answer for ACK " + std::to_string(expectAck);
      return r;
    }
    if (!haveTid) {
      server = from;
      haveTid = true;
    }
    // For an ERROR packet, the text runs to the first NUL after the code, or to the end of the
    // packet if there is none.
    if (p.size() >= 4 && get16(p, 0) == 5) {
      r.errorCode = static_cast<int>(get16(p, 2));
      r.error = p.substr(4, p.find('\0', 4) - 4);
      return r;
    }
    if (p.size() < 4 || get16(p, 0) != 4) continue;
    unsigned block = get16(p, 2);
    // Records where each ACK 0 comes from. With repeatRequest, only the first ACK 0 triggers a
    // second request; a later ACK 0 goes on to send block 1.
    if (block == 0 && expectAck == 0) {
      r.ackZeroPorts.push_back(ntohs(from.sin_port));
      if (o.repeatRequest && r.ackZeroPorts.size() == 1) {
        udpSend(u, loopback(port),
                u16(2) + fileName + std::string(1, '\0') + o.mode + std::string(1, '\0'));
        continue;
      }
    }
    // Counts every arrival of that block's ACK but skips only the first, so the transfer waits
    // until the server sends that ACK again.
    if (static_cast<int>(block) == o.ignoreFirstAckOf) {
      ++r.acksSeenForIgnored;
      if (!ignoredOnce) {
        ignoredOnce = true;
        continue;  // as if lost: wait for the server to send it again
      }
    }
    // Block numbers wrap at 16 bits. An ACK that does not match the one expected (a duplicate, for
    // example) is ignored, and the last DATA packet is not re-sent.
    if (block != (expectAck & 0xffff)) continue;
    if (expectAck == blocks) {
      r.ok = true;
      return r;
    }
    ++expectAck;
    size_t start = (expectAck - 1) * 512;
    // The chunk is empty when the payload is an exact multiple of 512 and this is the final block.
    std::string chunk = start < payload.size() ? payload.substr(start, 512) : "";
    std::string packet = u16(3) + u16(expectAck & 0xffff) + chunk;
    udpSend(u, server, packet);
    if (o.sendEachBlockTwice) udpSend(u, server, packet);
  }
}

// ---- FTP ----

FtpClient::~FtpClient() { vctl::closeFd(reader.fd); }

// The code in the first line decides the reply's form. If its fourth character is not '-', the
// reply is a single line and is returned at once. Otherwise lines are read until one starts with
// the same code followed by a space, and that last line is returned. A read that fails or times
// out gives "".
std::string ftpReply(FtpClient& c) {
  std::string line, first;
  for (;;) {
    if (vctl::readLine(c.reader, &line, -1, 10000) <= 0) return "";
    if (first.empty()) first = line;
    // A multi-line reply ends with "NNN " (code and a blank).
    if (line.size() >= 4 && line.compare(0, 3, first.substr(0, 3)) == 0 && line[3] == ' ')
      return line;
    if (first.size() >= 4 && first[3] != '-') return line;
  }
}

// Returns true once the connection is made, even if the greeting is empty; callers check the
// greeting's code themselves.
bool ftpConnect(FtpClient& c, uint16_t port, std::string* greeting) {
  std::string error;
  c.reader.fd = vctl::connectTcp("127.0.0.1", port, 3000, &error);
  if (c.reader.fd < 0) return false;
  *greeting = ftpReply(c);
  return true;
}

std::string ftpCommand(FtpClient& c, const std::string& command) {
  if (!vctl::sendAll(c.reader.fd, command + "\r\n")) return "";
  return ftpReply(c);
}

// Parses the PASV reply "(h1,h2,h3,h4,p1,p2)" and uses port p1*256+p2, so "(127,0,0,1,195,80)"
// gives 50000. The host numbers are ignored: the client always connects to 127.0.0.1. The data
// connection is opened before STOR is sent. Any reply other than 227 or 150 is returned as the
// result.
std::string ftpStore(FtpClient& c, const std::string& name, const std::string& data) {
  std::string pasv = ftpCommand(c, "PASV");
  unsigned h1, h2, h3, h4, p1, p2;
  size_t open = pasv.find('(');
  if (pasv.compare(0, 3, "227") != 0 || open == std::string::npos ||
      sscanf(pasv.c_str() + open, "(%u,%u,%u,%u,%u,%u)", &h1, &h2, &h3, &h4, &p1, &p2) != 6)
    return pasv;
  std::string error;
  int data_fd = vctl::connectTcp("127.0.0.1", static_cast<uint16_t>(p1 * 256 + p2), 3000, &error);
  if (data_fd < 0) return "data connection failed: " + error;
  std::string mark = ftpCommand(c, "STOR " + name);
  if (mark.compare(0, 3, "150") != 0) {
    close(data_fd);
    return mark;
  }
  vctl::sendAll(data_fd, data);
  // Closing the data connection marks the end of the file, and only after that is the final reply
  // read.
  close(data_fd);
  return ftpReply(c);
}

bool ftpLogin(FtpClient& c, uint16_t port, const std::string& folder) {
  std::string greeting;
  // The && stops at the first reply without the expected code, so no later command is sent.
  return ftpConnect(c, port, &greeting) && greeting.compare(0, 3, "220") == 0 &&
         ftpCommand(c, "USER anonymous").compare(0, 3, "331") == 0 &&
         ftpCommand(c, "PASS station@").compare(0, 3, "230") == 0 &&
         ftpCommand(c, "TYPE I").compare(0, 3, "200") == 0 &&
         ftpCommand(c, "CWD " + folder).compare(0, 3, "250") == 0;
}

std::string ftpUpload(uint16_t port, const std::string& folder, const std::string& name,
                      const std::string& data) {
  FtpClient c;
  std::string greeting;
  if (!ftpConnect(c, port, &greeting)) return "no connection";
  if (greeting.compare(0, 3, "220") != 0) return greeting;
  // These replies are not checked; only the greeting and the CWD reply can end the upload early.
  // The QUIT reply is ignored too.
  ftpCommand(c, "USER anonymous");
  ftpCommand(c, "PASS station@");
  ftpCommand(c, "TYPE I");
  std::string cwd = ftpCommand(c, "CWD " + folder);
  if (cwd.compare(0, 3, "250") != 0) return cwd;
  std::string result = ftpStore(c, name, data);
  ftpCommand(c, "QUIT");
  return result;
}

// ---- motion ----

MotionClient::~MotionClient() { vctl::closeFd(reader.fd); }

bool motionConnect(MotionClient& c, uint16_t port) {
  std::string error;
  c.reader.fd = vctl::connectTcp("127.0.0.1", port, 3000, &error);
  return c.reader.fd >= 0;
}

// Sends one request line and reads one reply line, with separate placeholder texts for a failed
// send and for no reply.
std::string motionCall(MotionClient& c, const std::string& request, int timeoutMs) {
  if (!vctl::sendAll(c.reader.fd, request + "\n")) return "<send failed>";
  std::string line;
  int rc = vctl::readLine(c.reader, &line, -1, timeoutMs);
  return rc == 1 ? line : "<no reply>";
}

// ---- processes ----

RunResult runSim(const std::vector<std::string>& args, int timeoutMs) {
  // Puts the default simulator path in front of args as argv[0].
  std::vector<std::string> all = {vctl::defaultSimExecutable()};
  all.insert(all.end(), args.begin(), args.end());
  return runProgram(all, timeoutMs);
}

RunResult runProgram(const std::vector<std::string>& args, int timeoutMs) {
  RunResult r;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return r;
  // Copies the arguments so that the char pointers in argv point into writable strings that stay
  // alive until execv.
  std::vector<std::string> all = args;
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // Sends both stdout and stderr of the child into the pipe. The pipe ends are O_CLOEXEC, but
    // copies made with dup2 are not, so only descriptors 1 and 2 stay open across exec.
    dup2(pipeFds[1], 1);
    dup2(pipeFds[1], 2);
    execv(argv[0], argv.data());
    // Exit code 127 reports that execv failed.
    _exit(127);
  }
  // The parent closes its write end, so the read below sees end-of-file once the child side has
  // closed.
  close(pipeFds[1]);
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    long long left = msLeft(deadline);
    pollfd p{pipeFds[0], POLLIN, 0};
    // On time-out or a failed poll, kills the child; the waitpid below still reaps it, and a death
    // by signal gives exitCode -1.
    if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) {
      kill(pid, SIGKILL);  // our own child, by PID
      break;
    }
    char buf[4096];
    ssize_t n = read(pipeFds[0], buf, sizeof buf);
    if (n <= 0) break;
    r.output.append(buf, static_cast<size_t>(n));
  }
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// A file that cannot be opened yields an empty string.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A folder that cannot be opened yields an empty list.
std::vector<std::string> folderEntries(const std::string& path) {
  std::vector<std::string> names;
  DIR* d = opendir(path.c_str());
  if (!d) return names;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// Queries the control interface's events every 20 ms. The events are checked before the deadline,
// so even a time-out of 0 makes one query.
bool waitForEvent(vctl::SimProcess& sim, const std::string& needle, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    for (const std::string& line : sim.control("events").lines)
      if (line.find(needle) != std::string::npos) return true;
    if (msLeft(deadline) <= 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void writeFile(const std::string& path, const std::string& data) {
  // Truncates any existing file.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
}

// Counts occurrences that do not overlap, because the search resumes after each match: "aaa" holds
// "aa" once.
int countOf(const std::string& text, const std::string& needle) {
  int n = 0;
  for (size_t at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + needle.size()))
    ++n;
  return n;
}

}  // namespace vtest
