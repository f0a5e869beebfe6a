// An FTP client of our own for the virtual controller's server.
#include "ftp_client.h"

#include <unistd.h>

#include <cstdio>

#include "net.h"

namespace ftp_client {

// Closes the control connection when the client goes out of scope.
FtpClient::~FtpClient() { vctl::closeFd(reader.fd); }

std::string ftpReply(FtpClient& c) {
  std::string line, first;
  for (;;) {
    // A failed or timed-out read gives "", even in the middle of a multi-line reply.
    if (vctl::readLine(c.reader, &line, -1, 10000) <= 0) return "";
    // The first line's three-digit code is the one the closing line must repeat.
    if (first.empty()) first = line;
    // A multi-line reply ends with "NNN " (code and a blank).
    if (line.size() >= 4 && line.compare(0, 3, first.substr(0, 3)) == 0 && line[3] == ' ')
      return line;
    // A first line without '-' after its code is a single-line reply, so the line just read ends
    // it.
    if (first.size() >= 4 && first[3] != '-') return line;
  }
}

bool ftpConnect(FtpClient& c, uint16_t port, std::string* greeting) {
  std::string error;
  // Always to the loopback address, with a 3000 ms connect time-out.
  c.reader.fd = vctl::connectTcp("127.0.0.1", port, 3000, &error);
  if (c.reader.fd < 0) return false;
  *greeting = ftpReply(c);
  return true;
}

std::string ftpCommand(FtpClient& c, const std::string& command) {
  if (!vctl::sendAll(c.reader.fd, command + "\r\n")) return "";
  return ftpReply(c);
}

std::string ftpStore(FtpClient& c, const std::string& name, const std::string& data) {
  std::string pasv = ftpCommand(c, "PASV");
  unsigned h1, h2, h3, h4, p1, p2;
  size_t open = pasv.find('(');
  // For "227 Entering Passive Mode (127,0,0,1,195,80)" the port is 195 * 256 + 80 = 50000; the
  // four host numbers are read but unused. A reply that does not parse is returned as it stands.
  if (pasv.compare(0, 3, "227") != 0 || open == std::string::npos ||
      sscanf(pasv.c_str() + open, "(%u,%u,%u,%u,%u,%u)", &h1, &h2, &h3, &h4, &p1, &p2) != 6)
    return pasv;
  std::string error;
  int data_fd = vctl::connectTcp("127.0.0.1", static_cast<uint16_t>(p1 * 256 + p2), 3000, &error);
  if (data_fd < 0) return "data connection failed: " + error;
  // The data connection is opened before STOR, and nothing is sent unless the server answers 150.
  std::string mark = ftpCommand(c, "STOR " + name);
  if (mark.compare(0, 3, "150") != 0) {
    close(data_fd);
    return mark;
  }
  // Closing the data socket marks the end of the file; the reply read next is the one after the
  // transfer.
  vctl::sendAll(data_fd, data);
  close(data_fd);
  return ftpReply(c);
}

bool ftpLogin(FtpClient& c, uint16_t port, const std::string& folder) {
  std::string greeting;
  // The && chain stops at the first reply without the expected code and sends nothing after it.
  return ftpConnect(c, port, &greeting) && greeting.compare(0, 3, "220") == 0 &&
         ftpCommand(c, "USER anonymous").compare(0, 3, "331") == 0 &&
         ftpCommand(c, "PASS station@").compare(0, 3, "230") == 0 &&
         ftpCommand(c, "TYPE I").compare(0, 3, "200") == 0 &&
         ftpCommand(c, "CWD " + folder).compare(0, 3, "250") == 0;
}

std::string ftpUpload(uint16_t port, const std::string& folder, const std::string& name,
                      const std::string& data) {
  FtpClient c;
  std::string greeting;
  if (!ftpConnect(c, port, &greeting)) return "no connection";
  if (greeting.compare(0, 3, "220") != 0) return greeting;
  // These three replies go unchecked; a refused login shows up in the CWD or STOR reply instead.
  ftpCommand(c, "USER anonymous");
  ftpCommand(c, "PASS station@");
  ftpCommand(c, "TYPE I");
  std::string cwd = ftpCommand(c, "CWD " + folder);
  if (cwd.compare(0, 3, "250") != 0) return cwd;
  std::string result = ftpStore(c, name, data);
  // The QUIT reply is read but not examined.
  ftpCommand(c, "QUIT");
  return result;
}

}  // namespace ftp_client
