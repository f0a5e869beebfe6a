// Helpers for the virtual controller's tests: a raw pty port, minimal
// TFTP, FTP and motion clients of our own, an S-record builder, and a way
// to run vyr-eth-sim with arguments and capture its output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net.h"
#include "sim_launcher.h"

namespace vtest {

// Launch options: firmware running or not, optional pty symlink.
vctl::SimLaunchOptions simOptions(bool firmware, const std::string& linkPath = "");

// ---- S-records ----
// One record line (without line end) with the right count and checksum.
std::string sRecord(int type, uint32_t address, const std::string& data);
// A firmware-like image: S0 header, S3 data records of 16 bytes at
// `address`, S7 entry; lines end in "\n".
std::string sRecordImage(const std::string& header, uint32_t address, size_t dataBytes);

// ---- pty ----
struct PtyPort {
  int fd = -1;
  std::string received;
  ~PtyPort();
};
bool openPty(PtyPort& port, const std::string& path);
bool writePty(PtyPort& port, const std::string& bytes);
// Reads until `needle` appears in port.received (after `from`) or the
// time-out passes; returns the position after the needle or npos.
size_t readUntil(PtyPort& port, const std::string& needle, int timeoutMs = 5000, size_t from = 0);

// ---- TFTP ----
struct TftpPutOptions {
  std::string mode = "octet";
  int ignoreFirstAckOf = -1;  // pretend the first ACK of this block was lost
  bool sendEachBlockTwice = false;
  int timeoutMs = 3000;        // per reply
  bool repeatRequest = false;  // send the write request again on the first ACK 0, as if it was lost
};
struct TftpPutResult {
  bool ok = false;
  std::string error;  // text of an ERROR packet or what went wrong
  int errorCode = -1;
  int acksSeenForIgnored = 0;          // times the ignored block's ACK arrived
  std::vector<uint16_t> ackZeroPorts;  // where each ACK 0 came from
};
TftpPutResult tftpPut(uint16_t port, const std::string& fileName, const std::string& data,
                      const TftpPutOptions& options = TftpPutOptions());
// Sends one raw request packet and returns the reply packet ("" on time-out).
std::string tftpExchange(uint16_t port, const std::string& packet, int timeoutMs = 3000);

// ---- FTP ----
struct FtpClient {
  vctl::LineReader reader;
  ~FtpClient();
};
bool ftpConnect(FtpClient& c, uint16_t port, std::string* greeting);
// Sends a command; returns the final reply line ("" on time-out).
std::string ftpCommand(FtpClient& c, const std::string& command);
// Reads one complete reply (multi-line aware).
std::string ftpReply(FtpClient& c);
// PASV + STOR name; returns the final reply after the transfer.
std::string ftpStore(FtpClient& c, const std::string& name, const std::string& data);
// Connect, log in anonymously, TYPE I and CWD folder; false unless all agreed.
bool ftpLogin(FtpClient& c, uint16_t port, const std::string& folder);
// Connect, log in anonymously, TYPE I, CWD folder, PASV, STOR, QUIT, as the
// station's upload tool does. Returns the STOR's final reply.
std::string ftpUpload(uint16_t port, const std::string& folder, const std::string& name,
                      const std::string& data);

// ---- motion ----
struct MotionClient {
  vctl::LineReader reader;
  ~MotionClient();
};
bool motionConnect(MotionClient& c, uint16_t port);
std::string motionCall(MotionClient& c, const std::string& request, int timeoutMs = 10000);

// ---- processes ----
struct RunResult {
  int exitCode = -1;
  std::string output;  // stdout and stderr
};
// Runs a program (argv[0] a path) and waits, killing it after timeoutMs.
RunResult runProgram(const std::vector<std::string>& argv, int timeoutMs = 5000);
// Runs the simulator with args and waits (killing it after timeoutMs).
RunResult runSim(const std::vector<std::string>& args, int timeoutMs = 5000);

std::string readFile(const std::string& path);
// Names in a folder, hidden ones included ("." and ".." left out), sorted.
std::vector<std::string> folderEntries(const std::string& path);
// Asks the control interface for `events` until one holds `needle`, or the
// time-out passes.
bool waitForEvent(vctl::SimProcess& sim, const std::string& needle, int timeoutMs = 10000);
void writeFile(const std::string& path, const std::string& data);
// Counts the occurrences of needle in text.
int countOf(const std::string& text, const std::string& needle);

}  // namespace vtest
