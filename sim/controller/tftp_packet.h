// TFTP packets taken apart and put together (RFC 1350, options as in
// RFC 2347): opcode, request file name, mode and options, DATA and ACK block
// numbers, ERROR code and text. No sockets, no threads: the TFTP server calls
// it on every datagram.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vctl {

enum TftpOpcode : uint16_t {
  kTftpRrq = 1,
  kTftpWrq = 2,
  kTftpData = 3,
  kTftpAck = 4,
  kTftpError = 5
};

// Longest DATA payload.
constexpr size_t kTftpBlockSize = 512;

struct TftpPacket {
  uint16_t opcode = 0;      // 0 when the packet is shorter than 2 bytes
  bool wellFormed = false;  // every field its opcode needs is there
  // RRQ, WRQ: a non-empty file name and a mode, each ended by a NUL; then
  // option name/value pairs, each ended by a NUL (an unfinished last pair
  // is left out). The mode is lower-cased; nothing holds a NUL.
  std::string fileName;
  std::string mode;
  std::vector<std::pair<std::string, std::string>> options;
  // DATA, ACK: the block number; DATA also the bytes after it.
  uint16_t block = 0;
  std::string payload;
  // ERROR: the code and the text up to its NUL (or the packet's end).
  uint16_t errorCode = 0;
  std::string errorMessage;
};

// Takes apart one datagram of `size` bytes; reads nothing outside them.
TftpPacket parseTftpPacket(const uint8_t* data, size_t size);
inline TftpPacket parseTftpPacket(const std::string& packet) {
  return parseTftpPacket(reinterpret_cast<const uint8_t*>(packet.data()), packet.size());
}

// Packets the server sends. An ERROR text ends at its first NUL.
std::string tftpAckPacket(uint16_t block);
std::string tftpErrorPacket(uint16_t code, const std::string& message);

}  // namespace vctl
