// An FTP client of our own for the virtual controller's server: commands, replies and a passive
// STOR.
#pragma once

#include <cstdint>
#include <string>

#include "net.h"

namespace ftp_client {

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

}  // namespace ftp_client
