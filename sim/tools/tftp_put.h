// A TFTP write transfer (RFC 1350) as the stand-in tftp.exe runs it: the
// packets, netascii conversion, and the sender's state from the write
// request to the acknowledgement of the last block. Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tools {

enum Opcode : uint16_t { kReadRequest = 1, kWriteRequest = 2, kData = 3, kAck = 4, kError = 5 };

constexpr size_t kBlockSize = 512;

std::string writeRequest(const std::string& remoteName, bool netascii);
std::string errorPacket(uint16_t code, const std::string& message);

struct Packet {
  bool valid = false;
  uint16_t opcode = 0;
  uint16_t number = 0;  // block number (DATA, ACK) or error code (ERROR)
  std::string text;     // error message (ERROR)
};
Packet parsePacket(const char* bytes, size_t size);

// Local bytes as netascii: CR LF stays, a lone LF becomes CR LF, a lone CR
// becomes CR NUL (what the platform's client does in its default mode).
std::string toNetascii(const std::string& bytes);

struct PutTransfer {
  std::string request;    // the write request
  std::string data;       // the bytes to send (already converted)
  size_t blocks = 0;      // DATA blocks, the last one shorter than 512 (maybe empty)
  size_t waitingFor = 0;  // block whose ACK is awaited; 0 = the write request's
  bool done = false;
};

PutTransfer startPut(const std::string& remoteName, const std::string& data, bool netascii);

// The packet to send (or send again) for the block awaited.
std::string pendingPacket(const PutTransfer& put);

enum class Step {
  SendNext,   // the awaited ACK came: send pendingPacket()
  Done,       // the last block is acknowledged
  Ignore,     // a duplicate or stray packet: keep waiting
  PeerError,  // the peer sent ERROR (code and text in the packet)
  Broken,     // the peer sent something that is not an ACK or ERROR
};

// Advances the transfer on a packet from the peer.
Step onPeerPacket(PutTransfer& put, const Packet& packet);

}  // namespace tools
