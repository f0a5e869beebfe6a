// TFTP write-request handling: one transfer at a time, each on its own
// port (the transfer ID), 512-byte DATA blocks, ACK resent after a
// time-out, duplicates re-acknowledged, a repeated write request of the
// same peer answered again with ACK 0, a short dally after the last block.
#include "tftp_server.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cctype>

#include "boot_monitor.h"
#include "net.h"
#include "tftp_packet.h"

namespace vctl {

namespace {

// The only transfer the loop keeps; endTransfer resets it to these defaults, so fd -1 and active
// false mean no transfer.
struct Transfer {
  bool active = false;
  bool done = false;  // last block acknowledged; dallying
  int fd = -1;
  sockaddr_in peer{};
  std::string fileName;
  bool netascii = false;
  std::string data;
  // Wraps from 65535 to 0 as a 16-bit counter.
  uint16_t expected = 1;  // next DATA block number
  uint64_t blocks = 0;
  // Kept whole so that a time-out or a repeated DATA block can send it again unchanged.
  std::string lastAck;
  int64_t lastSendMs = 0;
  int retries = 0;
  int64_t dallyUntilMs = 0;
};

void sendTo(int fd, const sockaddr_in& peer, const std::string& packet) {
  sendto(fd, packet.data(), packet.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&peer),
         sizeof peer);
}

void sendError(int fd, const sockaddr_in& peer, uint16_t code, const std::string& message) {
  sendTo(fd, peer, tftpErrorPacket(code, message));
}

// The peer's port is its transfer ID, so the same host from another port counts as another peer.
bool samePeer(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

std::string promptFor(const Controller& ctl) {
  return ctl.state.mode == Mode::BootMonitor ? kBootPrompt : kFirmwarePrompt;
}

// Prints a note on the console on a fresh line, then the prompt again.
void consoleNote(Controller& ctl, const std::string& text) {
  std::lock_guard<std::mutex> lock(ctl.mu);
  addEvent(ctl, text);
  consolePrint(ctl, "\r\n" + text + "\r\n" + promptFor(ctl));
}

void endTransfer(Transfer& t) {
  closeFd(t.fd);
  t = Transfer{};
}

// Netascii is undone only on the whole image, so a CR LF split across two blocks still becomes LF.
// The load may have ended while the blocks came in, hence the check again under ctl.mu.
void finishImage(Controller& ctl, Transfer& t) {
  std::string image = t.netascii ? fromNetascii(t.data) : t.data;
  std::lock_guard<std::mutex> lock(ctl.mu);
  if (ctl.state.mode != Mode::BootMonitor || !ctl.state.loadWaiting) {
    addEvent(ctl, "tftp image " + t.fileName + " discarded: load no longer waiting");
    consolePrint(ctl, "\r\nTFTP: " + t.fileName +
                          " arrived after the load wait ended; discarded (type 'load 1000000' and "
                          "send it again)\r\n" +
                          promptFor(ctl));
    return;
  }
  consolePrint(ctl, imageReceived(ctl, t.fileName, image));
}

// A new ACK starts a fresh time-out count.
void sendAck(Controller& ctl, Transfer& t, uint16_t block) {
  t.lastAck = tftpAckPacket(block);
  t.lastSendMs = nowMs(ctl);
  t.retries = 0;
  sendTo(t.fd, t.peer, t.lastAck);
}

// Handles packets on the well-known port; every error here goes out from server.fd, because this
// peer has no transfer port yet.
void handleRequest(Controller& ctl, TftpServer& server, Transfer& t, const std::string& bytes,
                   const sockaddr_in& peer) {
  TftpPacket p = parseTftpPacket(bytes);
  if (p.opcode == kTftpRrq) {
    sendError(server.fd, peer, 2,
              "this controller only receives images; use put (a write request)");
    return;
  }
  if (p.opcode != kTftpWrq) {
    sendError(server.fd, peer, 5, "unknown transfer ID; start with a write request");
    return;
  }
  if (!p.wellFormed) {
    sendError(server.fd, peer, 4, "malformed write request");
    return;
  }
  const std::string& name = p.fileName;
  const std::string& mode = p.mode;
  if (mode != "netascii" && mode != "octet") {
    sendError(server.fd, peer, 0,
              "transfer mode '" + mode + "' is not supported; use octet or netascii");
    return;
  }
  // Drops any directory part, with either separator: "img/fw.s19" and "img\fw.s19" both give
  // "fw.s19".
  size_t slash = name.find_last_of("/\\");
  std::string baseName = slash == std::string::npos ? name : name.substr(slash + 1);
  bool refuse = false;
  std::string why;
  {
    std::lock_guard<std::mutex> lock(ctl.mu);
    if (ctl.faults.tftpRefuse) {
      refuse = true;
      why = "transfers refused by the controller (fault 'tftp refuse' is set)";
    } else if (ctl.state.mode != Mode::BootMonitor || !ctl.state.loadWaiting) {
      refuse = true;
      why = "controller is not waiting for an image; type 'load 1000000' at the PMON> prompt first";
    }
  }
  if (refuse) {
    sendError(server.fd, peer, 2, why);
    consoleNote(ctl, "TFTP: refused " + baseName + ": " + why);
    return;
  }
  if (t.active && !t.done && t.blocks == 0 && samePeer(peer, t.peer) && t.fileName == baseName &&
      t.netascii == (mode == "netascii")) {
    // The same request again before any DATA: our ACK 0 was lost.
    sendAck(ctl, t, 0);
    return;
  }
  // A different request while a transfer runs gets this error and leaves the running transfer as
  // it is.
  if (t.active && !t.done) {
    sendError(server.fd, peer, 0, "busy with another transfer; send again when it has ended");
    return;
  }
  // A transfer that is only dallying gives way to the new one.
  if (t.active) endTransfer(t);
  std::string error;
  uint16_t ignored = 0;
  // Port 0 takes any free port; it becomes our transfer ID, which the peer learns from the ACK 0
  // sent from it.
  int fd = bindUdp(server.host, 0, &ignored, &error);
  if (fd < 0) {
    sendError(server.fd, peer, 0, "cannot open a transfer port: " + error);
    return;
  }
  t.active = true;
  t.fd = fd;
  t.peer = peer;
  t.fileName = baseName;
  t.netascii = mode == "netascii";
  {
    std::lock_guard<std::mutex> lock(ctl.mu);
    addEvent(ctl, "tftp receiving " + baseName + " " + mode);
  }
  sendAck(ctl, t, 0);
}

void handleTransferPacket(Controller& ctl, Transfer& t, const std::string& bytes,
                          const sockaddr_in& peer) {
  // A stranger on the transfer port gets error 5 and the transfer goes on.
  if (!samePeer(peer, t.peer)) {
    sendError(t.fd, peer, 5, "unknown transfer ID");
    return;
  }
  TftpPacket p = parseTftpPacket(bytes);
  if (p.opcode == kTftpError) {
    // During the dally the image is already handed over, so an abort is not announced.
    if (!t.done) consoleNote(ctl, "TFTP: the sender aborted " + t.fileName + ": " + p.errorMessage);
    endTransfer(t);
    return;
  }
  if (p.opcode != kTftpData || !p.wellFormed) {
    sendError(t.fd, peer, 4, "expected a DATA packet");
    if (!t.done)
      consoleNote(ctl, "TFTP: " + t.fileName + " aborted: the sender broke the protocol");
    endTransfer(t);
    return;
  }
  uint16_t block = p.block;
  // With expected 5, a repeat of block 4 gets ACK 4 again and any other number is ignored. After
  // the last block, expected is one past it, so a repeat of that block is still answered during
  // the dally.
  if (t.done || block != t.expected) {
    // A repeat of the block acknowledged last: our ACK was lost.
    if (block == static_cast<uint16_t>(t.expected - 1)) sendTo(t.fd, t.peer, t.lastAck);
    return;
  }
  const std::string& payload = p.payload;
  if (payload.size() > kTftpBlockSize) {
    sendError(t.fd, peer, 4, "DATA block longer than 512 bytes");
    consoleNote(ctl, "TFTP: " + t.fileName + " aborted: a block was longer than 512 bytes");
    endTransfer(t);
    return;
  }
  // Checked before appending, so data never grows past kTftpMaxImage.
  if (t.data.size() + payload.size() > kTftpMaxImage) {
    sendError(t.fd, peer, 3, "image larger than 64 MiB");
    consoleNote(ctl, "TFTP: " + t.fileName + " aborted: the image is larger than 64 MiB");
    endTransfer(t);
    return;
  }
  t.data += payload;
  ++t.blocks;
  // The ACK goes out before expected moves on, so lastAck always names the block just stored.
  sendAck(ctl, t, block);
  ++t.expected;
  // Any block under 512 bytes, an empty one too, is the last; an image whose length is a multiple
  // of 512 ends with an empty block. The dally is 3 × 1000 = 3000 ms.
  if (payload.size() < kTftpBlockSize) {
    t.done = true;
    t.dallyUntilMs = nowMs(ctl) + 3 * kTftpTimeoutMs;
    finishImage(ctl, t);
  }
}

void checkTimeout(Controller& ctl, Transfer& t) {
  if (!t.active) return;
  int64_t now = nowMs(ctl);
  if (t.done) {
    if (now >= t.dallyUntilMs) endTransfer(t);
    return;
  }
  if (now - t.lastSendMs < kTftpTimeoutMs) return;
  // With 5 retries the ACK is resent at 1, 2, 3, 4 and 5 s after the last send, and the transfer
  // ends at 6 s.
  if (++t.retries > kTftpMaxRetries) {
    consoleNote(ctl, "TFTP: " + t.fileName + " timed out after block " + std::to_string(t.blocks) +
                         "; nothing was loaded, send it again");
    endTransfer(t);
    return;
  }
  t.lastSendMs = now;
  sendTo(t.fd, t.peer, t.lastAck);
}

bool receive(int fd, std::string* packet, sockaddr_in* peer) {
  char buf[1024];
  socklen_t len = sizeof *peer;
  // A datagram over 1024 bytes is cut to 1024, still long enough for the 512-byte check to catch
  // it.
  ssize_t n = recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(peer), &len);
  if (n < 0) return false;
  packet->assign(buf, static_cast<size_t>(n));
  return true;
}

void tftpLoop(Controller& ctl, TftpServer& server) {
  Transfer t;
  for (;;) {
    pollfd p[3] = {{ctl.stopFd, POLLIN, 0}, {server.fd, POLLIN, 0}, {t.fd, POLLIN, 0}};
    // Without a transfer only two entries are polled, and p[2].revents stays 0. A transfer opened
    // in this pass is read from in the next one.
    int rc = poll(p, t.fd >= 0 ? 3 : 2, 50);
    if (rc < 0 && errno != EINTR) break;
    // Any event on the stop descriptor ends the loop before more packets are read.
    if (p[0].revents) break;
    bool drop;
    {
      std::lock_guard<std::mutex> lock(ctl.mu);
      // Read once per pass; with the fault set, packets are still received so that they are thrown
      // away rather than left queued.
      drop = ctl.faults.tftpDrop;
    }
    std::string packet;
    sockaddr_in peer{};
    // Datagrams under 2 bytes are read and ignored without a reply.
    if ((p[1].revents & POLLIN) && receive(server.fd, &packet, &peer) && !drop &&
        packet.size() >= 2)
      handleRequest(ctl, server, t, packet, peer);
    if (t.fd >= 0 && (p[2].revents & POLLIN) && receive(t.fd, &packet, &peer) && !drop &&
        packet.size() >= 2)
      handleTransferPacket(ctl, t, packet, peer);
    // Runs on every pass, at most about 50 ms apart, whether or not a packet came.
    checkTimeout(ctl, t);
  }
  // Closes the transfer port, if one is open, when the loop stops.
  endTransfer(t);
}

}  // namespace

std::string fromNetascii(const std::string& data) {
  std::string out;
  out.reserve(data.size());
  for (size_t i = 0; i < data.size(); ++i) {
    // "a\r\nb\r\0" gives "a\nb\r"; a CR followed by anything else, or at the very end, is kept as
    // it is.
    if (data[i] == '\r' && i + 1 < data.size() && (data[i + 1] == '\n' || data[i + 1] == '\0')) {
      out += data[i + 1] == '\n' ? '\n' : '\r';
      ++i;
    } else {
      out += data[i];
    }
  }
  return out;
}

bool openTftpServer(Controller& ctl, TftpServer& server, in_addr host, uint16_t port,
                    std::string* error) {
  server.host = host;
  server.fd = bindUdp(host, port, &ctl.tftpPort, error);
  if (server.fd < 0) *error = "TFTP server: " + *error;
  return server.fd >= 0;
}

void startTftpServer(Controller& ctl, TftpServer& server) {
  // The thread holds ctl and server by reference; both must stay alive until closeTftpServer has
  // joined it.
  server.thread = std::thread([&ctl, &server] { tftpLoop(ctl, server); });
}

void closeTftpServer(TftpServer& server) {
  // Joined first, so the loop no longer uses server.fd when it is closed.
  if (server.thread.joinable()) server.thread.join();
  closeFd(server.fd);
}

}  // namespace vctl
