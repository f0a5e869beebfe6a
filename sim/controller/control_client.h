// Small client for the virtual controller's control interface, for tests
// and tools: connect, send a request, get its reply lines.
//
//   vctl::ControlClient c;
//   if (!vctl::connectControl(c, "127.0.0.1", port, &error)) ...
//   vctl::ControlReply r = vctl::controlCall(c, "fault axis 3 encoder off");
//   if (!r.ok) ... r.status holds the error text.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "net.h"

namespace vctl {

struct ControlClient {
  LineReader reader;  // reader.fd is the connection
  ControlClient() = default;
  ControlClient(const ControlClient&) = delete;
  ControlClient& operator=(const ControlClient&) = delete;
  ~ControlClient();
};

struct ControlReply {
  bool ok = false;
  std::string status;              // text after "ok " / "err "
  std::vector<std::string> lines;  // data lines before the final one
};

bool connectControl(ControlClient& client, const std::string& host, uint16_t port,
                    std::string* error, int timeoutMs = 5000);

// Sends one request and reads its reply. On a broken connection or a
// time-out: ok false and status says so.
ControlReply controlCall(ControlClient& client, const std::string& request, int timeoutMs = 70000);

void disconnectControl(ControlClient& client);

// "key=value" lines (as `state` returns) as a map.
std::map<std::string, std::string> keyValues(const std::vector<std::string>& lines);

// One read of console bytes, as `rx` / `tx` list them.
struct ConsoleChunk {
  long long ms = 0;
  std::string bytes;
};

std::vector<ConsoleChunk> parseConsoleLog(const std::vector<std::string>& lines);

// All bytes of a console log joined.
std::string consoleBytes(const std::vector<ConsoleChunk>& chunks);

}  // namespace vctl
