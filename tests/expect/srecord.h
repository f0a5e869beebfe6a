// S-record lines and firmware-like images for the tests of every layer,
// built here from the format's rules (count, address width by type,
// one's-complement checksum), apart from the controller's own reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace srecord {

// One record line, without its line end: S<type>, the count, the address in
// as many bytes as the type takes (S0, S1, S5, S9: 2; S2, S8: 3; S3, S7: 4),
// the data, and the checksum.
inline std::string line(int type, uint32_t address, const std::string& data) {
  static const int kAddressBytes[10] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};
  const int addressBytes = kAddressBytes[type];
  const unsigned count = static_cast<unsigned>(addressBytes + data.size() + 1);
  unsigned sum = count;
  char hex[3];
  std::string text = "S" + std::to_string(type);
  auto put = [&](unsigned byte) {
    snprintf(hex, sizeof hex, "%02X", byte & 0xff);
    text += hex;
  };
  put(count);
  for (int i = addressBytes - 1; i >= 0; --i) {
    const unsigned byte = (address >> (8 * i)) & 0xff;
    sum += byte;
    put(byte);
  }
  for (unsigned char c : data) {
    sum += c;
    put(c);
  }
  put(~sum);
  return text;
}

// A firmware-like image: an S0 header, the data in S3 records of
// `recordBytes` bytes from `address` on, an S7 entry at `address`; each line
// ends with lineEnd.
inline std::string image(const std::string& header, uint32_t address, const std::string& data,
                         size_t recordBytes = 16, const std::string& lineEnd = "\n") {
  std::string text = line(0, 0, header) + lineEnd;
  for (size_t done = 0; done < data.size(); done += recordBytes)
    text +=
        line(3, address + static_cast<uint32_t>(done), data.substr(done, recordBytes)) + lineEnd;
  return text + line(7, address, "") + lineEnd;
}

// The image most tests send: `dataBytes` bytes (byte i is i * 7, modulo 256)
// in records of 16 from `address`, lines ending in "\n".
inline std::string sampleImage(const std::string& header, uint32_t address, size_t dataBytes) {
  std::string data;
  for (size_t i = 0; i < dataBytes; ++i) data += static_cast<char>(i * 7);
  return image(header, address, data);
}

}  // namespace srecord
