// tftp.exe, the stand-in for the platform's TFTP client: puts one file to
// the virtual controller's boot monitor with a TFTP write request, the way
// the station runs it: tftp.exe HOST put "LOCALFILE". Loopback only.
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "local_file.h"
#include "loopback_address.h"
#include "sim_settings.h"
#include "tftp_put.h"
#include "tool_socket.h"

namespace {

// The values are the process exit codes listed in kUsageText; main and runPut return one of them
// and no other.
enum ExitCode {
  kSent = 0,
  kUsage = 1,
  kFileUnreadable = 2,
  kPeerError = 3,
  kTimedOut = 4,
  kDestinationRefused = 5,
  kNetworkFailure = 6,
};

// With six tries a second apart, one packet can go unanswered for about six seconds before the
// transfer gives up.
constexpr DWORD kAckTimeoutMs = 1000;
constexpr int kTries = 6;  // the first send and five resends

const char* const kUsageText =
    "usage: tftp [-i] HOST put LOCALFILE [REMOTENAME]\n"
    "Sends LOCALFILE to the TFTP server of the virtual VYR-ETH controller (a write request;\n"
    "netascii mode, -i for binary/octet). HOST must be a dotted address in 127.0.0.0/8.\n"
    "The port is 6969 unless VYR_SIM_TFTP_PORT or TftpPort= in [Controller] of vyr-sim.ini\n"
    "beside tftp.exe says otherwise (the environment wins).\n"
    "Exit codes: 0 sent and acknowledged, 1 wrong arguments, 2 local file unreadable,\n"
    "3 the controller refused or aborted the transfer, 4 no answer in time,\n"
    "5 destination refused (not loopback, bad port setting), 6 network failure.\n";

// Writes the message to stderr with the tool's prefix and hands the code back, so a caller can end
// with return fail(...).
int fail(int code, const std::string& message) {
  fprintf(stderr, "tftp: %s\n", message.c_str());
  return code;
}

struct Arguments {
  bool binary = false;
  std::string host, localPath, remoteName;
};

bool parseArguments(int argc, char** argv, Arguments* out, std::string* why) {
  int at = 1;
  if (at < argc && (strcmp(argv[at], "-i") == 0 || strcmp(argv[at], "-I") == 0)) {
    out->binary = true;
    ++at;
  }
  int left = argc - at;
  if (left != 3 && left != 4) {
    *why = "expected HOST put LOCALFILE";
    return false;
  }
  out->host = argv[at];
  std::string verb = argv[at + 1];
  // The verb is compared case-insensitively; the cast to unsigned char keeps tolower defined for
  // bytes above 127.
  for (char& c : verb) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  if (verb == "get") {
    *why = "only put is supported: the controller receives images and sends none";
    return false;
  }
  if (verb != "put") {
    *why = "the second argument must be put, not '" + std::string(argv[at + 1]) + "'";
    return false;
  }
  out->localPath = argv[at + 2];
  out->remoteName = left == 4 ? argv[at + 3] : tools::baseNameOf(out->localPath);
  // The 255 limit and the character check apply to the default name as well as to a given one.
  if (!tools::plainArgument(out->remoteName) || out->remoteName.size() > 255) {
    *why = "the remote file name '" + out->remoteName +
           "' is empty, too long or holds control characters";
    return false;
  }
  return true;
}

// port stays 0 until the host first answers. From then on only that port is accepted, and every
// later packet goes to it.
struct Peer {
  uint32_t address = 0;
  uint16_t port = 0;  // the server's transfer port once it answered
};

void sendPacket(SOCKET s, uint32_t address, uint16_t port, const std::string& packet) {
  sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(address);
  sendto(s, packet.data(), static_cast<int>(packet.size()), 0, reinterpret_cast<sockaddr*>(&to),
         sizeof to);
}

// Sends the write request, then waits up to one second for each answer and resends the pending
// packet when nothing comes. Each packet from the host goes to onPeerPacket, whose Step decides
// whether to send the next block, finish or stop with an exit code.
int runPut(SOCKET s, uint32_t host, uint16_t port, tools::PutTransfer& put,
           const std::string& name) {
  const std::string where = tools::dotted(host) + ":" + std::to_string(port);
  Peer peer;
  peer.address = host;
  int tries = 1;
  sendPacket(s, host, port, tools::pendingPacket(put));
  for (;;) {
    tools::WaitResult ready = tools::waitReadable(s, kAckTimeoutMs);
    if (ready == tools::WaitResult::Failed)
      return fail(kNetworkFailure, "waiting for " + where + " failed");
    if (ready == tools::WaitResult::TimedOut) {
      // Once kTries sends of the same packet have gone unanswered, an ERROR with code 0 tells the
      // server the transfer is abandoned, but only if the server has answered at all.
      if (tries >= kTries) {
        if (peer.port != 0) sendPacket(s, host, peer.port, tools::errorPacket(0, "timed out"));
        return fail(kTimedOut,
                    "no answer from " + where + " after " + std::to_string(kTries) +
                        " tries (block " + std::to_string(put.waitingFor) + " of " +
                        std::to_string(put.blocks) +
                        "); is vyr-eth-sim running and its boot monitor waiting in load?");
      }
      ++tries;
      // Before any answer, the write request goes again to the configured port; after one, the
      // pending DATA goes to the server's transfer port.
      sendPacket(s, host, peer.port != 0 ? peer.port : port, tools::pendingPacket(put));
      continue;
    }
    // ACK and ERROR packets fit in 1024 bytes. A larger datagram fails with WSAEMSGSIZE and is
    // dropped below.
    char buffer[1024];
    sockaddr_in from = {};
    int fromLength = sizeof from;
    int n = recvfrom(s, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n < 0) {
      int error = WSAGetLastError();
      // On Windows, a UDP socket reports WSAECONNRESET when an earlier send drew an ICMP
      // port-unreachable, which means no server is bound to that loopback port.
      if (error == WSAECONNRESET)
        return fail(kNetworkFailure,
                    "nothing listens at " + where + "; start vyr-eth-sim or set VYR_SIM_TFTP_PORT");
      if (error == WSAEMSGSIZE) continue;  // not a TFTP packet of ours
      return fail(kNetworkFailure,
                  "receiving from " + where + " failed (error " + std::to_string(error) + ")");
    }
    // Datagrams from any address other than the host are dropped without an answer.
    if (ntohl(from.sin_addr.s_addr) != host) continue;
    uint16_t fromPort = ntohs(from.sin_port);
    // The first answer fixes the server's transfer ID. A packet from any other port gets ERROR 5,
    // and the transfer carries on with the first port.
    if (peer.port == 0) {
      peer.port = fromPort;
    } else if (fromPort != peer.port) {
      sendPacket(s, host, fromPort, tools::errorPacket(5, "unknown transfer ID"));
      continue;
    }
    tools::Packet packet = tools::parsePacket(buffer, static_cast<size_t>(n));
    switch (tools::onPeerPacket(put, packet)) {
      case tools::Step::Done:
        // put.request is the opcode (2 bytes), the remote name, a NUL and the mode. 3 +
        // name.size() skips to the mode: for the name "a.bin" the offset is 8, and "octet" or
        // "netascii" is printed.
        printf("tftp: sent %s to %s (%s): %lu bytes in %lu blocks\n", name.c_str(), where.c_str(),
               put.request.c_str() + 3 + name.size(), static_cast<unsigned long>(put.data.size()),
               static_cast<unsigned long>(put.blocks));
        return kSent;
      case tools::Step::SendNext:
        // A newly sent block starts with a fresh allowance of kTries sends.
        tries = 1;
        sendPacket(s, host, peer.port, tools::pendingPacket(put));
        break;
      case tools::Step::PeerError:
        return fail(kPeerError, tools::dotted(host) + " refused " + name + " (TFTP error " +
                                    std::to_string(packet.number) + "): " + packet.text);
      case tools::Step::Broken:
        // Error code 4 tells the server its packet was not a legal operation here, before the
        // transfer ends with kPeerError.
        sendPacket(s, host, peer.port, tools::errorPacket(4, "expected an ACK"));
        return fail(kPeerError, tools::dotted(host) +
                                    " answered with something other than an ACK; transfer aborted");
      case tools::Step::Ignore:
        break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  std::string why;
  if (!parseArguments(argc, argv, &args, &why)) {
    fprintf(stderr, "tftp: %s\n%s", why.c_str(), kUsageText);
    return kUsage;
  }
  uint32_t host = 0;
  // The loopback check comes before the port and the file, so a non-loopback HOST ends with code 5
  // even when the file is missing.
  if (!kvsim::parseLoopbackIpv4(args.host, &host))
    return fail(kDestinationRefused,
                "refused to send to '" + args.host +
                    "': only dotted addresses in 127.0.0.0/8 (e.g. 127.0.0.1) are allowed");
  uint16_t port = 0;
  kvsim::SimSettingsInput settings =
      kvsim::readSimSettings(kvsim::moduleFolder(nullptr), kvsim::SimService::Tftp);
  if (!kvsim::resolveSimPort(settings, kvsim::SimService::Tftp, &port, &why))
    return fail(kDestinationRefused, why);
  std::string bytes;
  if (!tools::readLocalFile(args.localPath, &bytes, &why)) return fail(kFileUnreadable, why);
  if (!tools::startWinsock()) return fail(kNetworkFailure, "Winsock could not be started");
  SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  sockaddr_in local = {};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (s == INVALID_SOCKET || bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
    return fail(kNetworkFailure, "cannot open a UDP socket on 127.0.0.1 (error " +
                                     std::to_string(WSAGetLastError()) + ")");
  // The file is sent as netascii unless -i was given.
  tools::PutTransfer put = tools::startPut(args.remoteName, bytes, !args.binary);
  int result = runPut(s, host, port, put, args.remoteName);
  closesocket(s);
  return result;
}
