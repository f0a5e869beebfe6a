// The virtual controller's ready file, control interface and console (see
// the header).
#include <winsock2.h>

#include "support/sim_controller.h"

#include <map>

#include "support/com_port.h"
#include "support/loopback.h"
#include "support/ready_file.h"

namespace sim_controller {

namespace {

// A reply ends at the first line that begins with "ok" or "err", so "ok pmon" and "err busy" both
// close it while any other line, such as a log line, does not.
bool endsReply(const std::string& line) {
  return line.compare(0, 2, "ok") == 0 || line.compare(0, 3, "err") == 0;
}

}  // namespace

SimController simController() {
  const std::map<std::string, std::string> ready = ready_file::readyValues("VYR_SIM_READY");
  SimController sim;
  sim.tftpPort = ready_file::readyNumber(ready, "tftp_port");
  sim.ftpPort = ready_file::readyNumber(ready, "ftp_port");
  sim.motionPort = ready_file::readyNumber(ready, "motion_port");
  sim.controlPort = ready_file::readyNumber(ready, "control_port");
  const auto root = ready.find("root");
  if (root != ready.end()) sim.root = root->second;
  // Only the control and motion ports decide presence; a ready file without tftp or ftp ports
  // still counts as a present controller.
  sim.present = sim.controlPort != 0 && sim.motionPort != 0;
  return sim;
}

std::vector<std::string> controlRequest(const SimController& sim, const std::string& request) {
  std::vector<std::string> lines;
  // Each request opens its own loopback connection and closes it before returning, whatever the
  // outcome.
  const loopback::Socket s = loopback::connectLoopback(sim.controlPort);
  if (s == loopback::kNoSocket) return lines;
  std::string bytes = request + "\n";
  loopback::sendAll(s, bytes.data(), bytes.size());
  std::string received;
  const DWORD start = GetTickCount();
  for (;;) {
    size_t end;
    // Only complete lines are taken; a partial line stays in `received` until a later recv brings
    // its newline.
    while ((end = received.find('\n')) != std::string::npos) {
      lines.push_back(received.substr(0, end));
      received.erase(0, end + 1);
      if (endsReply(lines.back())) {
        loopback::closeConnection(s);
        return lines;
      }
    }
    // The unsigned subtraction stays right across a GetTickCount wrap. With select waiting at most
    // 200 ms, the 10-second limit is checked about five times a second.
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
    // On timeout, select failure or the peer closing, the lines gathered so far are returned
    // without a closing "ok" or "err" line.
    if (n <= 0) break;
    received.append(buffer, n);
  }
  loopback::closeConnection(s);
  return lines;
}

std::string controlStatus(const SimController& sim, const std::string& request) {
  std::vector<std::string> lines = controlRequest(sim, request);
  // After a timeout this can be a line that is neither "ok..." nor "err...".
  return lines.empty() ? std::string() : lines.back();
}

std::string controlValue(const SimController& sim, const std::string& key) {
  std::string status = controlStatus(sim, "get " + key);
  // A failed status comes back in parentheses, so "err unknown key" becomes "(err unknown key)"
  // and no reply is mistaken for a value.
  if (status.compare(0, 2, "ok") != 0) return "(" + status + ")";
  // "ok 42" gives "42"; a bare "ok" gives an empty value.
  return status.size() > 3 ? status.substr(3) : std::string();
}

bool prepareController(const SimController& sim, const char* mode) {
  // The steps run in order and stop at the first refusal. The mode reply must echo the mode: "mode
  // pmon" needs exactly "ok pmon".
  return controlStatus(sim, "reset") == "ok" && controlStatus(sim, "fault clear") == "ok" &&
         controlStatus(sim, std::string("mode ") + mode) == std::string("ok ") + mode;
}

bool waitForValue(const SimController& sim, const std::string& key, const std::string& want,
                  DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (controlValue(sim, key) == want) return true;
    // The deadline is checked after each poll, so a zero timeout still polls once.
    if (GetTickCount() - start >= timeoutMs) return false;
    Sleep(50);
  }
}

bool logHas(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

bool typeOnConsole(const std::string& text) {
  // COM4 is opened for each call and closed again afterwards.
  HANDLE port = com_port::openComPort("\\\\.\\COM4");
  if (port == INVALID_HANDLE_VALUE) return false;
  com_port::setConsoleLine(port);
  DWORD written = 0;
  // It succeeds only when every byte is reported written.
  bool ok = WriteFile(port, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
            written == text.size();
  CloseHandle(port);
  return ok;
}

}  // namespace sim_controller
