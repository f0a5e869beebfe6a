// ncftpput.exe, the stand-in for NcFTP's upload tool: logs in to the
// virtual controller's FTP server as anonymous and stores files into a
// folder, the way the station runs it:
// ncftpput.exe HOST REMOTEFOLDER "LOCALFILE". Loopback only.
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ftp_replies.h"
#include "local_file.h"
#include "loopback_address.h"
#include "sim_settings.h"
#include "tool_socket.h"

namespace {

// NcFTP's own numbering where it has one.
enum ExitCode {
  // main returns only these; kUsageText lists them for callers that check the exit status.
  kStored = 0,
  kConnectFailed = 1,
  kConnectTimedOut = 2,
  kTransferFailed = 3,
  kTransferTimedOut = 4,
  kFolderFailed = 5,
  kFolderTimedOut = 6,
  kDestinationRefused = 7,
  kUsage = 8,
  kLoginFailed = 11,
};

constexpr DWORD kConnectTimeoutMs = 5000;
// One budget for a whole reply, however many lines and reads it takes; also the send limit for
// each command line.
constexpr DWORD kReplyTimeoutMs = 20000;
// Limit for sending one file's bytes on the data connection.
constexpr DWORD kDataTimeoutMs = 30000;

const char* const kUsageText =
    "usage: ncftpput HOST REMOTEFOLDER LOCALFILE...\n"
    "Stores each LOCALFILE under its own name into REMOTEFOLDER (e.g. /update, /home/user) of the\n"
    "virtual VYR-ETH controller's FTP server: anonymous login, binary, passive mode.\n"
    "HOST must be a dotted address in 127.0.0.0/8. The port is 2121 unless VYR_SIM_FTP_PORT or\n"
    "FtpPort= in [Controller] of vyr-sim.ini beside ncftpput.exe says otherwise (the environment "
    "wins).\n"
    "Exit codes: 0 stored, 1 could not connect (or turned away), 2 connection timed out,\n"
    "3 transfer failed (refused, broken, or local file unreadable), 4 transfer timed out,\n"
    "5 the folder could not be entered, 6 entering the folder timed out,\n"
    "7 destination refused (not loopback, bad port setting), 8 wrong arguments, 11 login "
    "refused.\n";

int fail(int code, const std::string& message) {
  fprintf(stderr, "ncftpput: %s\n", message.c_str());
  return code;
}

// received holds bytes read past the last complete line and carries them into the next readReply;
// where is "HOST:PORT" for messages.
struct Control {
  SOCKET socket = INVALID_SOCKET;
  std::string received;
  std::string where;
};

enum class Outcome { Replied, TimedOut, Lost };

// Reads one complete reply.
Outcome readReply(Control& control, tools::Reply* reply) {
  tools::ReplyReader reader;
  // GetTickCount wraps, but the unsigned subtraction below still gives the right elapsed time
  // across the wrap.
  const DWORD start = GetTickCount();
  for (;;) {
    size_t end;
    while ((end = control.received.find('\n')) != std::string::npos) {
      std::string line = control.received.substr(0, end);
      control.received.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // A line with no FTP code ends the reply with code 0, which counts as a lost connection
      // because the peer is not speaking FTP.
      if (tools::addReplyLine(reader, line, reply))
        return reply->code != 0 ? Outcome::Replied : Outcome::Lost;
    }
    // More than 64 KiB with no complete reply ends the wait, so a peer that never finishes a reply
    // cannot grow the buffer further.
    if (control.received.size() > 65536) return Outcome::Lost;
    DWORD elapsed = GetTickCount() - start;
    if (elapsed >= kReplyTimeoutMs) return Outcome::TimedOut;
    // Waits only for what is left of the budget; a failed wait leaves n at -1 and counts as lost,
    // like a closed connection with n == 0.
    tools::WaitResult ready = tools::waitReadable(control.socket, kReplyTimeoutMs - elapsed);
    if (ready == tools::WaitResult::TimedOut) return Outcome::TimedOut;
    char buffer[4096];
    int n = ready == tools::WaitResult::Ready ? recv(control.socket, buffer, sizeof buffer, 0) : -1;
    if (n <= 0) return Outcome::Lost;
    control.received.append(buffer, static_cast<size_t>(n));
  }
}

Outcome command(Control& control, const std::string& line, tools::Reply* reply) {
  std::string bytes = line + "\r\n";
  tools::WaitResult sent =
      tools::sendAll(control.socket, bytes.data(), bytes.size(), kReplyTimeoutMs);
  if (sent == tools::WaitResult::TimedOut) return Outcome::TimedOut;
  if (sent == tools::WaitResult::Failed) return Outcome::Lost;
  return readReply(control, reply);
}

// A failed step: the exit code for a time-out or for any other failure,
// with a message naming the step and the server's words.
int stepFailed(Outcome outcome, const tools::Reply& reply, int timedOutCode, int failedCode,
               const std::string& step) {
  // Only the 20 s reply budget of readReply and command yields TimedOut here, so the message names
  // that limit.
  if (outcome == Outcome::TimedOut) return fail(timedOutCode, step + ": no answer within 20 s");
  if (outcome == Outcome::Lost)
    return fail(failedCode, step + ": the server closed the connection");
  return fail(failedCode, step + ": the server said '" + reply.text + "'");
}

int login(Control& control) {
  tools::Reply reply;
  Outcome outcome = readReply(control, &reply);
  // The greeting must be 220; a time-out anywhere in login exits with kConnectTimedOut.
  if (outcome != Outcome::Replied || reply.code != 220)
    return stepFailed(outcome, reply, kConnectTimedOut, kConnectFailed,
                      "connecting to " + control.where);
  outcome = command(control, "USER anonymous", &reply);
  // PASS is sent only when USER answers 331; a server that answers USER with 230 counts as logged
  // in.
  if (outcome == Outcome::Replied && reply.code == 331)
    outcome = command(control, "PASS ncftpput@", &reply);
  if (outcome != Outcome::Replied || reply.code != 230)
    return stepFailed(outcome, reply, kConnectTimedOut, kLoginFailed,
                      "anonymous login at " + control.where);
  // Binary mode, so the server stores the bytes unchanged.
  outcome = command(control, "TYPE I", &reply);
  if (outcome != Outcome::Replied || reply.code != 200)
    return stepFailed(outcome, reply, kTransferTimedOut, kTransferFailed, "binary mode (TYPE I)");
  return kStored;
}

// PASV, STOR, the data, and the server's verdict for one file.
int store(Control& control, uint32_t host, const std::string& folder, const std::string& name,
          const std::string& bytes) {
  tools::Reply reply;
  // Each file gets its own PASV and its own data connection.
  Outcome outcome = command(control, "PASV", &reply);
  uint32_t ignoredAddress = 0;
  uint16_t dataPort = 0;
  if (outcome != Outcome::Replied || reply.code != 227 ||
      !tools::parsePassiveReply(reply.text, &ignoredAddress, &dataPort))
    return stepFailed(outcome, reply, kTransferTimedOut, kTransferFailed, "passive mode (PASV)");
  // The data connection goes to the control connection's host whatever
  // address the reply names: nothing ever leaves the loopback range.
  tools::WaitResult connected;
  int error = 0;
  // The data connection is opened before STOR is sent, so it is already there when the server
  // answers 150 or 125.
  SOCKET data = tools::connectTcp(host, dataPort, kConnectTimeoutMs, &connected, &error);
  if (data == INVALID_SOCKET)
    return fail(connected == tools::WaitResult::TimedOut ? kTransferTimedOut : kTransferFailed,
                "cannot open the data connection to port " + std::to_string(dataPort) + " (error " +
                    std::to_string(error) + ")");
  // For messages only; STOR names the file alone, relative to the folder entered by CWD. E.g.
  // "/update" and "a.bin" give "/update/a.bin", and "/update/" adds no second slash; main has
  // refused an empty folder.
  const std::string target = folder + (folder.back() == '/' ? "" : "/") + name;
  outcome = command(control, "STOR " + name, &reply);
  if (outcome != Outcome::Replied || (reply.code != 150 && reply.code != 125)) {
    closesocket(data);
    return stepFailed(outcome, reply, kTransferTimedOut, kTransferFailed, "storing " + target);
  }
  tools::WaitResult sent = tools::sendAll(data, bytes.data(), bytes.size(), kDataTimeoutMs);
  // Half-closing marks the end of the file for the server, whose final reply is read only after
  // it.
  shutdown(data, SD_SEND);
  closesocket(data);
  if (sent != tools::WaitResult::Ready)
    return fail(sent == tools::WaitResult::TimedOut ? kTransferTimedOut : kTransferFailed,
                "sending " + name + " broke off; the server keeps nothing of it");
  outcome = readReply(control, &reply);
  if (outcome != Outcome::Replied || (reply.code != 226 && reply.code != 250))
    return stepFailed(outcome, reply, kTransferTimedOut, kTransferFailed, "storing " + target);
  printf("ncftpput: %s -> %s:%s (%lu bytes)\n", name.c_str(), control.where.c_str(), target.c_str(),
         static_cast<unsigned long>(bytes.size()));
  return kStored;
}

}  // namespace

int main(int argc, char** argv) {
  // HOST, REMOTEFOLDER and at least one LOCALFILE are required; more files may follow.
  if (argc < 4) {
    fprintf(stderr, "ncftpput: expected HOST REMOTEFOLDER LOCALFILE\n%s", kUsageText);
    return kUsage;
  }
  const std::string hostText = argv[1], folder = argv[2];
  std::vector<std::string> files(argv + 3, argv + argc);
  // hostText[0] is '\0' for an empty string, so the check holds there too; a leading '-' is taken
  // as an option. The folder goes into a CWD line, so it must hold no control character.
  if (hostText[0] == '-' || !tools::plainArgument(folder)) {
    fprintf(stderr, "ncftpput: options are not supported and the folder must be plain text\n%s",
            kUsageText);
    return kUsage;
  }
  uint32_t host = 0;
  if (!kvsim::parseLoopbackIpv4(hostText, &host))
    return fail(kDestinationRefused,
                "refused to connect to '" + hostText +
                    "': only dotted addresses in 127.0.0.0/8 (e.g. 127.0.0.1) are allowed");
  std::string why;
  uint16_t port = 0;
  // The port comes from the settings beside this executable; one that cannot be resolved refuses
  // the destination.
  kvsim::SimSettingsInput settings =
      kvsim::readSimSettings(kvsim::moduleFolder(nullptr), kvsim::SimService::Ftp);
  if (!kvsim::resolveSimPort(settings, kvsim::SimService::Ftp, &port, &why))
    return fail(kDestinationRefused, why);
  // Every file is checked and read before connecting, so a bad name or unreadable file exits
  // without touching the server; e.g. "dir/" has the base name "" and fails with kUsage.
  std::vector<std::string> contents(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    if (!tools::plainArgument(tools::baseNameOf(files[i])))
      return fail(kUsage, "'" + files[i] + "' does not name a file");
    if (!tools::readLocalFile(files[i], &contents[i], &why)) return fail(kTransferFailed, why);
  }
  if (!tools::startWinsock()) return fail(kConnectFailed, "Winsock could not be started");
  Control control;
  control.where = hostText + ":" + std::to_string(port);
  tools::WaitResult connected;
  int error = 0;
  control.socket = tools::connectTcp(host, port, kConnectTimeoutMs, &connected, &error);
  if (control.socket == INVALID_SOCKET) {
    if (connected == tools::WaitResult::TimedOut)
      return fail(kConnectTimedOut,
                  "no answer from " + control.where + "; is vyr-eth-sim running?");
    return fail(kConnectFailed, "cannot connect to " + control.where + " (error " +
                                    std::to_string(error) +
                                    "); start vyr-eth-sim or set VYR_SIM_FTP_PORT");
  }
  // Login, then CWD, then one store per file; the first failure stops the chain and its code
  // becomes the exit code.
  int result = login(control);
  tools::Reply reply;
  if (result == kStored) {
    Outcome outcome = command(control, "CWD " + folder, &reply);
    if (outcome != Outcome::Replied || reply.code != 250)
      result = stepFailed(outcome, reply, kFolderTimedOut, kFolderFailed, "entering " + folder);
  }
  for (size_t i = 0; i < files.size() && result == kStored; ++i)
    result = store(control, host, folder, tools::baseNameOf(files[i]), contents[i]);
  // QUIT is sent whatever the result and its reply is ignored; the exit code stays that of the
  // first failure.
  command(control, "QUIT", &reply);
  closesocket(control.socket);
  return result;
}
