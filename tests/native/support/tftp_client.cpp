// A TFTP client of our own for the virtual controller's server.
#include "tftp_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "net.h"

namespace tftp_client {

namespace {

// Big-endian 16 bits, as in TFTP header fields; bits above 0xffff are dropped.
std::string u16(unsigned v) {
  return std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xff)};
}
// The caller must ensure bytes at and at + 1 exist.
unsigned get16(const std::string& p, size_t at) {
  return (static_cast<unsigned char>(p[at]) << 8) | static_cast<unsigned char>(p[at + 1]);
}

struct Udp {
  int fd = -1;
  ~Udp() { vctl::closeFd(fd); }
};

// Bound to loopback with port 0, so the system picks the local port the server sees as this
// client.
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

bool udpReceive(Udp& u, int timeoutMs, std::string* p, sockaddr_in* from) {
  pollfd pf{u.fd, POLLIN, 0};
  if (poll(&pf, 1, timeoutMs) <= 0) return false;
  // Datagrams longer than 1024 bytes are cut short.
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

// One request on a fresh socket; the first reply from any source is returned.
std::string tftpExchange(uint16_t port, const std::string& packet, int timeoutMs) {
  Udp u;
  if (!udpOpen(u)) return "";
  udpSend(u, loopback(port), packet);
  std::string reply;
  sockaddr_in from{};
  return udpReceive(u, timeoutMs, &reply, &from) ? reply : "";
}

namespace {

// Netascii: LF becomes CR LF and a bare CR becomes CR NUL, so "a\nb\r" becomes "a\r\nb\r\0".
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
  // Opcode 2, a write request: the file name and mode, each ending in NUL.
  udpSend(u, server, u16(2) + fileName + std::string(1, '\0') + o.mode + std::string(1, '\0'));
  // One block more than the full 512-byte blocks, so a payload that fills its blocks exactly ends
  // with an empty block: 1024 bytes make 3 blocks, and an empty payload makes 1.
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
    // The server may answer from a new port; the first reply fixes where DATA goes, and later
    // packets are not checked against it.
    if (!haveTid) {
      server = from;
      haveTid = true;
    }
    // Opcode 5, ERROR: a code and a NUL-ended message; with no NUL the rest of the packet is
    // taken.
    if (p.size() >= 4 && get16(p, 0) == 5) {
      r.errorCode = static_cast<int>(get16(p, 2));
      r.error = p.substr(4, p.find('\0', 4) - 4);
      return r;
    }
    // Any packet that is not an ACK (opcode 4) is skipped.
    if (p.size() < 4 || get16(p, 0) != 4) continue;
    unsigned block = get16(p, 2);
    if (block == 0 && expectAck == 0) {
      r.ackZeroPorts.push_back(ntohs(from.sin_port));
      // With repeatRequest, the first ACK 0 is answered only by resending the request to the
      // original port, so a later ACK 0 drives the transfer and each one's port is recorded.
      if (o.repeatRequest && r.ackZeroPorts.size() == 1) {
        udpSend(u, loopback(port),
                u16(2) + fileName + std::string(1, '\0') + o.mode + std::string(1, '\0'));
        continue;
      }
    }
    // Every arrival of that block's ACK is counted, but only the first is skipped.
    if (static_cast<int>(block) == o.ignoreFirstAckOf) {
      ++r.acksSeenForIgnored;
      if (!ignoredOnce) {
        ignoredOnce = true;
        continue;  // as if lost: wait for the server to send it again
      }
    }
    // Stale and duplicate ACKs are skipped; the comparison is modulo 65536, matching the wrap of
    // 16-bit block numbers.
    if (block != (expectAck & 0xffff)) continue;
    // The ACK of the last block ends the transfer successfully.
    if (expectAck == blocks) {
      r.ok = true;
      return r;
    }
    ++expectAck;
    // Block n carries payload bytes from (n - 1) * 512; the block past the end is empty.
    size_t start = (expectAck - 1) * 512;
    std::string chunk = start < payload.size() ? payload.substr(start, 512) : "";
    std::string packet = u16(3) + u16(expectAck & 0xffff) + chunk;
    udpSend(u, server, packet);
    // The duplicate DATA packet exercises the server's handling of repeats.
    if (o.sendEachBlockTwice) udpSend(u, server, packet);
  }
}

}  // namespace tftp_client
