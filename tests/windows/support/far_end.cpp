// Loopback connections to the pty-far-end fixture: its bytes and its modem
// lines (see the header).
#include "support/far_end.h"

#include <winsock2.h>

#include "support/ready_file.h"

namespace far_end {

// The key works with or without its trailing '=': "port=" and "port" both look up "port", since
// readyValues stores keys without the '='.
int farEndPort(const char* readyVariable, const char* key) {
  std::string name = key;
  if (!name.empty() && name.back() == '=') name.pop_back();
  return ready_file::readyNumber(ready_file::readyValues(readyVariable), name);
}

// On failure the socket stays kNoSocket; connected() reports this, and the other methods do not
// check it.
FarEnd::FarEnd(int port) { socket_ = loopback::connectLoopback(port); }

FarEnd::~FarEnd() { loopback::closeConnection(socket_); }

void FarEnd::send(const std::string& bytes) {
  loopback::sendAll(socket_, bytes.data(), bytes.size());
}

// Waits for the socket to become writable, then switches it to non-blocking for a single send so
// it takes only what fits now, and restores blocking mode. A partial send still counts as true.
bool FarEnd::trySend(const std::string& bytes, unsigned waitMs) {
  fd_set writable;
  FD_ZERO(&writable);
  FD_SET(socket_, &writable);
  timeval timeout = {0, static_cast<long>(waitMs * 1000)};
  // Winsock ignores select's first argument.
  if (select(0, nullptr, &writable, nullptr, &timeout) <= 0) return false;
  u_long nonBlocking = 1;
  ioctlsocket(socket_, FIONBIO, &nonBlocking);
  const int sent = ::send(socket_, bytes.data(), static_cast<int>(bytes.size()), 0);
  nonBlocking = 0;
  ioctlsocket(socket_, FIONBIO, &nonBlocking);
  return sent > 0;
}

// Loops until the limit, the time-out, the far end closing or an error. Each select waits only for
// the time left: with waitMs 500 and 200 ms gone, it waits 300 ms.
std::string FarEnd::receive(unsigned waitMs, size_t limit) {
  std::string received;
  const DWORD start = GetTickCount();
  while (received.size() < limit) {
    const DWORD elapsed = GetTickCount() - start;
    // Checked before select, so a wait of 0 returns an empty string at once.
    if (elapsed >= waitMs) break;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket_, &readable);
    timeval timeout = {0, static_cast<long>((waitMs - elapsed) * 1000)};
    if (select(0, &readable, nullptr, nullptr, &timeout) <= 0) break;
    char buffer[4096];
    int n = recv(socket_, buffer, static_cast<int>(sizeof buffer), 0);
    // 0 means the far end closed and a negative value means an error; either way, what has already
    // arrived is returned.
    if (n <= 0) break;
    received.append(buffer, n);
  }
  return received;
}

FarEndLines::FarEndLines(int controlPort) { socket_ = loopback::connectLoopback(controlPort); }

FarEndLines::~FarEndLines() { loopback::closeConnection(socket_); }

// Replies are split on '\n', and a partial line waits in pending_ for more data. Any bytes after
// the reply's "ok" or "err" line stay in pending_ for the next request.
bool FarEndLines::request(const std::string& command, std::vector<std::string>* reply) {
  const std::string line = command + "\n";
  if (!loopback::sendAll(socket_, line.data(), line.size())) return false;
  // The far end answers at once; ten seconds is only against a hang.
  const DWORD start = GetTickCount();
  // Each pass first parses the complete lines, then waits up to 1 s for more. A quiet second just
  // loops again until 10 s have passed in all.
  while (GetTickCount() - start < 10000) {
    size_t end;
    while ((end = pending_.find('\n')) != std::string::npos) {
      const std::string text = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      if (text == "ok") return true;
      if (text.compare(0, 3, "err") == 0) return false;
      reply->push_back(text);
    }
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket_, &readable);
    timeval timeout = {1, 0};
    if (select(0, &readable, nullptr, nullptr, &timeout) <= 0) continue;
    char buffer[4096];
    const int n = recv(socket_, buffer, static_cast<int>(sizeof buffer), 0);
    // The far end closed or the connection failed.
    if (n <= 0) return false;
    pending_.append(buffer, n);
  }
  return false;
}

std::string FarEndLines::lines() {
  std::vector<std::string> reply;
  // The result is empty when the request fails or the reply is not exactly one line.
  return request("lines", &reply) && reply.size() == 1 ? reply[0] : "";
}

std::vector<std::string> FarEndLines::changes() {
  std::vector<std::string> reply, lines;
  // The request's result is ignored: on failure, whatever lines arrived before it are still
  // returned.
  request("changes", &reply);
  // Everything through the first space is dropped. For a line with no space, find gives npos, npos
  // + 1 wraps to 0, and the whole line is kept.
  for (const std::string& change : reply) lines.push_back(change.substr(change.find(' ') + 1));
  return lines;
}

bool FarEndLines::set(const std::string& line, bool raised) {
  std::vector<std::string> reply;
  // For example, set("dtr", true) sends "set dtr 1".
  return request("set " + line + (raised ? " 1" : " 0"), &reply);
}

}  // namespace far_end
