// Control interface client.
#include "control_client.h"

#include <cstdlib>

#include "byte_escape.h"

namespace vctl {

ControlClient::~ControlClient() { disconnectControl(*this); }

// Drops any earlier connection first. A non-negative descriptor from connectTcp means success.
bool connectControl(ControlClient& client, const std::string& host, uint16_t port,
                    std::string* error, int timeoutMs) {
  disconnectControl(client);
  client.reader.fd = connectTcp(host, port, timeoutMs, error);
  return client.reader.fd >= 0;
}

// Sends the request plus LF, then collects lines until one starts with "ok" or "err". Earlier
// lines go to reply.lines, and status takes the text after the keyword and its space. Each line
// may be up to 1u << 26 bytes. A readLine result of 0 means time-out and a negative one means the
// connection closed.
ControlReply controlCall(ControlClient& client, const std::string& request, int timeoutMs) {
  ControlReply reply;
  if (client.reader.fd < 0 || !sendAll(client.reader.fd, request + "\n")) {
    reply.status = "not connected to the control interface";
    return reply;
  }
  for (;;) {
    std::string line;
    int rc = readLine(client.reader, &line, -1, timeoutMs, 1u << 26);
    if (rc <= 0) {
      reply.status = rc == 0 ? "no reply within the time-out" : "control connection closed";
      return reply;
    }
    // rfind(x, 0) == 0 is a prefix test, so "okay" is neither reply form and is kept as a data
    // line.
    if (line == "ok" || line.rfind("ok ", 0) == 0) {
      reply.ok = true;
      reply.status = line.size() > 3 ? line.substr(3) : "";
      return reply;
    }
    if (line == "err" || line.rfind("err ", 0) == 0) {
      reply.status = line.size() > 4 ? line.substr(4) : "";
      return reply;
    }
    reply.lines.push_back(line);
  }
}

void disconnectControl(ControlClient& client) {
  closeFd(client.reader.fd);
  client.reader = LineReader{};
}

// Splits at the first '='. Lines without one are skipped, and a repeated key keeps its last value.
std::map<std::string, std::string> keyValues(const std::vector<std::string>& lines) {
  std::map<std::string, std::string> kv;
  for (const std::string& l : lines) {
    size_t eq = l.find('=');
    if (eq != std::string::npos) kv[l.substr(0, eq)] = l.substr(eq + 1);
  }
  return kv;
}

// Each kept line is a number, a space and escaped bytes. atoll turns a non-numeric first field
// into 0, and lines without a space are dropped.
std::vector<ConsoleChunk> parseConsoleLog(const std::vector<std::string>& lines) {
  std::vector<ConsoleChunk> out;
  for (const std::string& l : lines) {
    size_t space = l.find(' ');
    if (space == std::string::npos) continue;
    out.push_back({atoll(l.substr(0, space).c_str()), unescapeBytes(l.substr(space + 1))});
  }
  return out;
}

std::string consoleBytes(const std::vector<ConsoleChunk>& chunks) {
  std::string all;
  for (const ConsoleChunk& c : chunks) all += c.bytes;
  return all;
}

}  // namespace vctl
