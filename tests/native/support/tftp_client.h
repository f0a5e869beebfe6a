// A TFTP client of our own for the virtual controller's server: a write with faults on demand, and
// one raw exchange.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tftp_client {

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

}  // namespace tftp_client
