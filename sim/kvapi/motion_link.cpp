// Winsock side of the motion links: connect with a time-out, line
// exchange with a time-out, and the table of open handles.
#include "motion_link.h"

#include <winsock2.h>
#include <windows.h>

#include <map>
#include <memory>
#include <mutex>

#include "kvsim_codes.h"

namespace kvsim {

namespace {

// A Link is shared between the handle table and calls in flight: the shared_ptr keeps it alive
// after its handle is removed or replaced, and mu serializes exchanges so one request cannot read
// another's reply.
struct Link {
  std::mutex mu;  // one request at a time on a connection
  SOCKET socket = INVALID_SOCKET;
  // Bytes past the first newline stay here for the next receiveLine.
  std::string received;  // bytes after the last reply line
};

// tableMutex guards only the map; each Link's mu guards its socket and buffer. The code here takes
// them one after the other, never one inside the other.
std::mutex tableMutex;
std::map<int32_t, std::shared_ptr<Link>>& links() {
  static std::map<int32_t, std::shared_ptr<Link>> table;
  return table;
}

// call_once runs WSAStartup once per process, even with concurrent first opens; a failed start is
// remembered, so every later open fails too.
bool startWinsock() {
  static std::once_flag once;
  static bool started = false;
  std::call_once(once, [] {
    WSADATA data;
    started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  });
  return started;
}

void closeLinkSocket(Link& link) {
  if (link.socket != INVALID_SOCKET) closesocket(link.socket);
  link.socket = INVALID_SOCKET;
}

enum class Wait { Ready, TimedOut, Failed };

// Waits until the socket is readable (read) or writable (!read).
Wait waitFor(SOCKET s, bool read, DWORD timeoutMs) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(s, &set);
  fd_set errors;
  FD_ZERO(&errors);
  FD_SET(s, &errors);
  timeval timeout = {static_cast<long>(timeoutMs / 1000),
                     static_cast<long>((timeoutMs % 1000) * 1000)};
  // Winsock ignores the first argument of select. A failed connect is reported in the error set,
  // so a socket found there counts as Failed even if it is also marked writable.
  int ready = select(0, read ? &set : nullptr, read ? nullptr : &set, &errors, &timeout);
  if (ready == 0) return Wait::TimedOut;
  return ready > 0 && FD_ISSET(s, &set) && !FD_ISSET(s, &errors) ? Wait::Ready : Wait::Failed;
}

bool waitSocket(SOCKET s, bool read, DWORD timeoutMs) {
  return waitFor(s, read, timeoutMs) == Wait::Ready;
}

SOCKET connectLoopback(const SimEndpoint& endpoint, std::string* why) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) {
    *why = "cannot open a socket (error " + std::to_string(WSAGetLastError()) + ")";
    return INVALID_SOCKET;
  }
  // The socket is non-blocking only for the connect, so that the connect can be bounded by
  // kConnectTimeoutMs instead of the system's own connect time-out.
  u_long nonBlocking = 1;
  ioctlsocket(s, FIONBIO, &nonBlocking);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(endpoint.port);
  address.sin_addr.s_addr = htonl(endpoint.address);
  std::string where = endpoint.host + ":" + std::to_string(endpoint.port);
  // WSAEWOULDBLOCK is the normal answer to a non-blocking connect still in progress; any other
  // error fails at once.
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
      WSAGetLastError() != WSAEWOULDBLOCK) {
    *why = "no virtual controller at " + where + " (error " + std::to_string(WSAGetLastError()) +
           "); start vyr-eth-sim or set VYR_SIM_MOTION_PORT";
    closesocket(s);
    return INVALID_SOCKET;
  }
  Wait connected = waitFor(s, false, kConnectTimeoutMs);
  int error = 0;
  int length = sizeof error;
  // A writable socket can still hold a failed connect; SO_ERROR gives the outcome, for example a
  // refused connection.
  if (connected == Wait::Ready)
    getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length);
  if (connected != Wait::Ready || error != 0) {
    *why = connected == Wait::TimedOut
               ? "no virtual controller answers at " + where +
                     " within 3 s; start vyr-eth-sim or set VYR_SIM_MOTION_PORT"
               : "no virtual controller at " + where +
                     " (connection refused); start vyr-eth-sim or set VYR_SIM_MOTION_PORT";
    closesocket(s);
    return INVALID_SOCKET;
  }
  // The socket goes back to blocking for the exchanges, whose waits are bounded with select
  // instead. TCP_NODELAY sends each short request line at once instead of holding it back to join
  // later data.
  nonBlocking = 0;
  ioctlsocket(s, FIONBIO, &nonBlocking);
  BOOL noDelay = TRUE;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
  return s;
}

bool sendLine(SOCKET s, const std::string& line) {
  std::string bytes = line + "\n";
  size_t sent = 0;
  while (sent < bytes.size()) {
    // Each chunk waits at most kReplyTimeoutMs for room, so a stalled peer fails the send instead
    // of blocking it.
    if (!waitSocket(s, false, kReplyTimeoutMs)) return false;
    int n = send(s, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

bool receiveLine(Link& link, DWORD timeoutMs, std::string* line) {
  // One deadline covers the whole line, and each wait gets only the time left; the unsigned
  // subtraction of GetTickCount values stays right across its wrap-around.
  const DWORD start = GetTickCount();
  for (;;) {
    size_t end = link.received.find('\n');
    if (end != std::string::npos) {
      *line = link.received.substr(0, end);
      if (!line->empty() && line->back() == '\r') line->pop_back();
      link.received.erase(0, end + 1);
      return true;
    }
    // More than 64 KiB without a newline is treated as a broken link.
    if (link.received.size() > 65536) return false;
    DWORD elapsed = GetTickCount() - start;
    if (elapsed >= timeoutMs || !waitSocket(link.socket, true, timeoutMs - elapsed)) return false;
    char buffer[4096];
    int n = recv(link.socket, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    link.received.append(buffer, static_cast<size_t>(n));
  }
}

// After a failed send or receive the socket is closed, but the Link stays in the table with
// INVALID_SOCKET, so later calls on that handle get kNoController without network traffic until it
// is closed and opened again.
MotionReply exchange(Link& link, const std::string& request, uint32_t timeoutMs) {
  std::string line;
  if (link.socket == INVALID_SOCKET) {
    MotionReply reply;
    reply.code = kNoController;
    reply.message = "the link to the virtual controller was lost earlier; close and open again";
    return reply;
  }
  if (!sendLine(link.socket, request) || !receiveLine(link, timeoutMs, &line)) {
    closeLinkSocket(link);
    MotionReply reply;
    reply.code = kNoController;
    reply.message = "the virtual controller did not answer '" + request + "'; the link is closed";
    return reply;
  }
  MotionReply reply = parseMotionReply(line);
  // A reply that could not be parsed also carries kNoController, so it closes the link just like
  // an "err" reply with that code.
  if (!reply.ok && reply.code == kNoController) closeLinkSocket(link);
  return reply;
}

std::shared_ptr<Link> findLink(int32_t handle) {
  std::lock_guard<std::mutex> lock(tableMutex);
  auto it = links().find(handle);
  return it == links().end() ? nullptr : it->second;
}

}  // namespace

void debugLine(const std::string& text) {
  OutputDebugStringA(("kvapi32 (simulation): " + text + "\n").c_str());
}

// Winsock is started, then the connection is made, then "open id mode" is sent on that new
// connection; only a usable handle from the controller keeps the connection in the table.
int32_t openMotionLink(const SimEndpoint& endpoint, int32_t controllerId, int32_t openMode) {
  if (!startWinsock()) {
    debugLine("KVOpen failed: Winsock could not be started");
    return kNoController;
  }
  std::string why;
  auto link = std::make_shared<Link>();
  link->socket = connectLoopback(endpoint, &why);
  if (link->socket == INVALID_SOCKET) {
    debugLine("KVOpen failed: " + why);
    return kNoController;
  }
  MotionReply reply = exchange(
      *link, motionRequest("open", {std::to_string(controllerId), std::to_string(openMode)}),
      kReplyTimeoutMs);
  int32_t handle = 0;
  if (!reply.ok) {
    debugLine("KVOpen refused (" + std::to_string(reply.code) + "): " + reply.message);
    closeLinkSocket(*link);
    return reply.code;
  }
  // The answer must be exactly one int32 value in -32768..32767; any other answer closes the
  // connection and gives kNoController.
  if (reply.values.size() != 1 || !parseInt32(reply.values[0], &handle) || handle < -32768 ||
      handle > 32767) {
    debugLine("KVOpen failed: the controller's answer to open was not understood");
    closeLinkSocket(*link);
    return kNoController;
  }
  // A handle of zero or below is passed back to the caller, and its connection is not kept.
  if (handle <= 0) {
    debugLine("KVOpen: the controller answered with handle " + std::to_string(handle) +
              ", which is not usable");
    closeLinkSocket(*link);
    return handle;
  }
  // Opening a handle that is still in the table replaces its Link. The previous socket is closed
  // only after taking its mu, so a call in flight on it finishes first, and the table lock is not
  // held during that wait.
  std::shared_ptr<Link> previous;
  {
    std::lock_guard<std::mutex> lock(tableMutex);
    previous = links()[handle];
    links()[handle] = link;
  }
  if (previous) {
    std::lock_guard<std::mutex> lock(previous->mu);
    closeLinkSocket(*previous);
  }
  return handle;
}

int32_t closeMotionLink(int32_t handle) {
  std::shared_ptr<Link> link;
  {
    std::lock_guard<std::mutex> lock(tableMutex);
    auto it = links().find(handle);
    if (it == links().end()) return kBadHandle;
    link = it->second;
    // The handle leaves the table before "close" is sent, so new calls on it get kBadHandle at
    // once. The connection is closed whatever the reply, and a refusal's code goes back to the
    // caller.
    links().erase(it);
  }
  std::lock_guard<std::mutex> lock(link->mu);
  MotionReply reply =
      exchange(*link, motionRequest("close", {std::to_string(handle)}), kReplyTimeoutMs);
  closeLinkSocket(*link);
  return reply.ok ? kOk : reply.code;
}

MotionReply motionCall(int32_t handle, const std::string& request, uint32_t timeoutMs) {
  std::shared_ptr<Link> link = findLink(handle);
  if (!link) {
    MotionReply reply;
    reply.code = kBadHandle;
    reply.message = "handle " + std::to_string(handle) + " is not open";
    return reply;
  }
  // The table lock was already released by findLink; the shared_ptr keeps the Link alive if
  // another thread closes the handle meanwhile, and the exchange then finds the closed socket and
  // gives kNoController.
  std::lock_guard<std::mutex> lock(link->mu);
  return exchange(*link, request, timeoutMs);
}

}  // namespace kvsim
