// The virtual controller's ready file, control interface and console (see
// the header).
#include <winsock2.h>

#include "support/sim_controller.h"

#include <cstdlib>
#include <fstream>

#include "support/com_port.h"
#include "support/loopback.h"

namespace sim_controller {

namespace {

bool endsReply(const std::string& line) {
  return line.compare(0, 2, "ok") == 0 || line.compare(0, 3, "err") == 0;
}

}  // namespace

SimController simController() {
  SimController sim;
  const char* ready = getenv("VYR_SIM_READY");
  if (ready == nullptr) return sim;
  std::ifstream in(ready);
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "tftp_port") sim.tftpPort = atoi(value.c_str());
    if (key == "ftp_port") sim.ftpPort = atoi(value.c_str());
    if (key == "motion_port") sim.motionPort = atoi(value.c_str());
    if (key == "control_port") sim.controlPort = atoi(value.c_str());
    if (key == "root") sim.root = value;
  }
  sim.present = sim.controlPort != 0 && sim.motionPort != 0;
  return sim;
}

std::vector<std::string> controlRequest(const SimController& sim, const std::string& request) {
  std::vector<std::string> lines;
  const loopback::Socket s = loopback::connectLoopback(sim.controlPort);
  if (s == loopback::kNoSocket) return lines;
  std::string bytes = request + "\n";
  loopback::sendAll(s, bytes.data(), bytes.size());
  std::string received;
  const DWORD start = GetTickCount();
  for (;;) {
    size_t end;
    while ((end = received.find('\n')) != std::string::npos) {
      lines.push_back(received.substr(0, end));
      received.erase(0, end + 1);
      if (endsReply(lines.back())) {
        loopback::closeConnection(s);
        return lines;
      }
    }
    DWORD elapsed = GetTickCount() - start;
    if (elapsed >= 10000) break;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(s, &readable);
    timeval timeout = {0, 200000};
    if (select(0, &readable, nullptr, nullptr, &timeout) < 0) break;
    if (!FD_ISSET(s, &readable)) continue;
    char buffer[4096];
    int n = recv(s, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    received.append(buffer, n);
  }
  loopback::closeConnection(s);
  return lines;
}

std::string controlStatus(const SimController& sim, const std::string& request) {
  std::vector<std::string> lines = controlRequest(sim, request);
  return lines.empty() ? std::string() : lines.back();
}

std::string controlValue(const SimController& sim, const std::string& key) {
  std::string status = controlStatus(sim, "get " + key);
  if (status.compare(0, 2, "ok") != 0) return "(" + status + ")";
  return status.size() > 3 ? status.substr(3) : std::string();
}

bool prepareController(const SimController& sim, const char* mode) {
  return controlStatus(sim, "reset") == "ok" && controlStatus(sim, "fault clear") == "ok" &&
         controlStatus(sim, std::string("mode ") + mode) == std::string("ok ") + mode;
}

bool waitForValue(const SimController& sim, const std::string& key, const std::string& want,
                  DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (controlValue(sim, key) == want) return true;
    if (GetTickCount() - start >= timeoutMs) return false;
    Sleep(50);
  }
}

bool typeOnConsole(const std::string& text) {
  HANDLE port = com_port::openComPort("\\\\.\\COM4");
  if (port == INVALID_HANDLE_VALUE) return false;
  com_port::setConsoleLine(port);
  DWORD written = 0;
  bool ok = WriteFile(port, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
            written == text.size();
  CloseHandle(port);
  return ok;
}

}  // namespace sim_controller
