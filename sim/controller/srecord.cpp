// S-record checking for images the boot monitor receives over TFTP.
#include "srecord.h"

#include <cctype>
#include <cstdio>
#include <vector>

namespace vctl {

namespace {

// Returns -1 for anything outside 0-9, a-f and A-F.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string hex2(unsigned v) {
  char b[8];
  snprintf(b, sizeof b, "%02x", v & 0xffu);
  return b;
}

// Address field length in bytes per record type; 0 for the reserved S4.
int addressLength(int type) {
  // Indexed by the digit after 'S'; checkRecord rejects S4 and non-digits before calling this, so
  // type is 0 to 9.
  static const int lengths[10] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};
  return lengths[type];
}

// Checks one record; returns "" when good, else the problem.
std::string checkRecord(const std::string& line, SRecordSummary& sum) {
  // Checks in order: prefix and type, hex digits, even length, byte count, room for the address,
  // checksum, address overflow; only a record passing all of them is added to sum.
  if (line.size() < 2 || line[0] != 'S') return "does not start with S";
  if (!isdigit(static_cast<unsigned char>(line[1])) || line[1] == '4')
    return std::string("unknown record type S") + line[1];
  int type = line[1] - '0';
  std::string digits = line.substr(2);
  if (digits.size() < 2) return "too short for a byte count";
  std::vector<unsigned> bytes;
  for (size_t i = 0; i < digits.size(); ++i) {
    // Columns are 1-based over the whole line, so the first digit after "S1" is column 3.
    if (hexValue(digits[i]) < 0)
      return "character '" + std::string(1, digits[i]) + "' at column " + std::to_string(i + 3) +
             " is not a hex digit";
  }
  if (digits.size() % 2 != 0) return "odd number of hex digits";
  for (size_t i = 0; i < digits.size(); i += 2)
    bytes.push_back(static_cast<unsigned>(hexValue(digits[i]) * 16 + hexValue(digits[i + 1])));
  // The count byte covers address, data and checksum. Example: "S104000012E9" gives bytes 04 00 00
  // 12 E9, and count 4 matches the four bytes after it.
  unsigned count = bytes[0];
  if (count != bytes.size() - 1)
    return "byte count " + hex2(count) + " but the line holds " + std::to_string(bytes.size() - 1) +
           " bytes";
  int addrLen = addressLength(type);
  if (static_cast<int>(count) < addrLen + 1)
    return "byte count " + hex2(count) + " is too small for an S" + std::to_string(type) +
           " address";
  unsigned sum8 = 0;
  for (size_t i = 0; i + 1 < bytes.size(); ++i) sum8 += bytes[i];
  // The checksum is the ones' complement of the low byte of the sum of all bytes but the last; in
  // the example 04+00+00+12 = 16 and ~16 & ff = E9.
  unsigned expected = (~sum8) & 0xffu;
  if (bytes.back() != expected)
    return "checksum is " + hex2(bytes.back()) + ", expected " + hex2(expected);

  uint32_t address = 0;
  for (int i = 0; i < addrLen; ++i) address = (address << 8) | bytes[1 + i];
  size_t dataStart = 1 + static_cast<size_t>(addrLen);
  // Cannot underflow, since count is at least addrLen + 1 by the check above; in the example 4 - 2
  // - 1 leaves one data byte.
  size_t dataLen = count - static_cast<unsigned>(addrLen) - 1;
  // Data past the top of the address space would wrap to address 0.
  if (type >= 1 && type <= 3 && dataLen > 0 && address + (dataLen - 1) > 0xffffffffull)
    return "data runs past address ffffffff";
  ++sum.records;
  if (type == 0) {
    for (size_t i = 0; i < dataLen; ++i) {
      unsigned c = bytes[dataStart + i];
      // Only printable ASCII from an S0 record is kept in the header text.
      if (c >= 32 && c < 127) sum.header += static_cast<char>(c);
    }
  } else if (type >= 1 && type <= 3) {
    if (dataLen > 0) {
      uint32_t last = address + static_cast<uint32_t>(dataLen - 1);
      // The first data record seeds the address range; later ones widen it.
      if (sum.dataRecords == 0 || address < sum.lowAddress) sum.lowAddress = address;
      if (sum.dataRecords == 0 || last > sum.highAddress) sum.highAddress = last;
    }
    ++sum.dataRecords;
    sum.dataBytes += dataLen;
  } else if (type >= 7) {
    sum.hasEntry = true;
    sum.entryAddress = address;
  }
  return "";
}

}  // namespace

SRecordSummary checkSRecordImage(const std::string& image) {
  SRecordSummary sum;
  size_t pos = 0;
  int lineNo = 0;
  while (pos < image.size()) {
    size_t end = image.find('\n', pos);
    if (end == std::string::npos) end = image.size();
    std::string line = image.substr(pos, end - pos);
    // Past the last newline pos goes beyond image.size(), which ends the loop.
    pos = end + 1;
    // Line numbers are 1-based and count blank lines too, so badLine matches the line as seen in
    // an editor.
    ++lineNo;
    while (!line.empty() && isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    if (line.empty()) continue;
    std::string problem = checkRecord(line, sum);
    if (!problem.empty()) {
      sum.badLine = lineNo;
      sum.problem = problem;
      // Stops at the first bad record with ok still false; counts up to that line stay in sum.
      return sum;
    }
  }
  // An empty image, or one of only blank lines, fails here.
  if (sum.records == 0) {
    sum.problem = "the image holds no S-records";
    return sum;
  }
  sum.ok = true;
  return sum;
}

// Returns the first run of digits with at least one inner dot that does not start inside a word:
// "FW 2.10 rc" gives "2.10", "v2.1" gives "" because the 2 follows a letter, and a trailing dot as
// in "1.2." is left out.
std::string versionFromHeader(const std::string& header) {
  for (size_t i = 0; i < header.size(); ++i) {
    if (!isdigit(static_cast<unsigned char>(header[i]))) continue;
    if (i > 0 && isalnum(static_cast<unsigned char>(header[i - 1]))) continue;
    size_t j = i;
    int dots = 0;
    while (j < header.size() && (isdigit(static_cast<unsigned char>(header[j])) ||
                                 (header[j] == '.' && j + 1 < header.size() &&
                                  isdigit(static_cast<unsigned char>(header[j + 1]))))) {
      if (header[j] == '.') ++dots;
      ++j;
    }
    if (dots >= 1) return header.substr(i, j - i);
    // Skips the scanned run; the loop's ++i then moves past the character that ended it, which is
    // not a digit.
    i = j;
  }
  return "";
}

}  // namespace vctl
