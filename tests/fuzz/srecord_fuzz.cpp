// The boot monitor's S-record check fed whatever arrives by TFTP. Input: the
// image text. Checks: a good image has records and no bad line, a bad one a
// problem and a line number inside the image; the totals agree with each
// other; the header holds printable characters only; the version found in a
// header is digits with dots between them, taken from the header. Each line
// is also read here on its own (type, hex digits, byte count, checksum
// recomputed, data within 32-bit addresses): every line of a good image and
// every line before a bad one must read well, the bad line must not, and a
// good image's totals are the ones counted here, so a check left out (a
// checksum never compared) is seen.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "support/fuzz_check.h"
#include "srecord.h"

namespace {

void checkVersion(const std::string& header) {
  const std::string version = vctl::versionFromHeader(header);
  if (version.empty()) return;
  FUZZ_CHECK(header.find(version) != std::string::npos, "the version is part of the header");
  FUZZ_CHECK(version.front() != '.' && version.back() != '.' &&
                 version.find("..") == std::string::npos && version.find('.') != std::string::npos,
             "a version is numbers joined by dots");
  for (char c : version)
    FUZZ_CHECK((c >= '0' && c <= '9') || c == '.', "a version holds digits and dots only");
}

// One record read on its own; false when any rule is broken.
struct Record {
  int type = 0;
  uint32_t address = 0;
  size_t dataBytes = 0;
};
bool readRecord(const std::string& line, Record* record) {
  if (line.size() < 4 || line[0] != 'S' || line[1] < '0' || line[1] > '9' || line[1] == '4')
    return false;
  std::vector<unsigned> bytes;
  for (size_t i = 2; i < line.size(); i += 2) {
    if (i + 1 == line.size() || !isxdigit(static_cast<unsigned char>(line[i])) ||
        !isxdigit(static_cast<unsigned char>(line[i + 1])))
      return false;
    bytes.push_back(static_cast<unsigned>(std::stoul(line.substr(i, 2), nullptr, 16)));
  }
  if (bytes[0] != bytes.size() - 1) return false;
  unsigned sum = 0;
  for (unsigned b : bytes) sum += b;
  if ((sum & 0xff) != 0xff) return false;  // the checksum makes all bytes add up to ff
  record->type = line[1] - '0';
  const size_t addressBytes =
      record->type == 0 || record->type == 1 || record->type == 5 || record->type == 9 ? 2
      : record->type == 2 || record->type == 6 || record->type == 8                    ? 3
                                                                                       : 4;
  if (bytes[0] < addressBytes + 1) return false;
  uint64_t address = 0;
  for (size_t i = 0; i < addressBytes; ++i) address = address << 8 | bytes[1 + i];
  record->address = static_cast<uint32_t>(address);
  record->dataBytes = bytes[0] - addressBytes - 1;
  const bool data = record->type >= 1 && record->type <= 3;
  return !(data && record->dataBytes > 0 && address + record->dataBytes - 1 > 0xffffffffull);
}

// The image's lines as the boot monitor takes them: split at LF, trailing
// white space dropped, blank lines skipped (numbered all the same).
std::vector<std::pair<int, std::string>> recordLines(const std::string& image) {
  std::vector<std::pair<int, std::string>> lines;
  size_t at = 0;
  for (int number = 1; at < image.size(); ++number) {
    size_t end = std::min(image.find('\n', at), image.size());
    std::string line = image.substr(at, end - at);
    at = end + 1;
    while (!line.empty() && isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    if (!line.empty()) lines.emplace_back(number, line);
  }
  return lines;
}

void checkLineByLine(const std::string& image, const vctl::SRecordSummary& sum) {
  int records = 0, dataRecords = 0;
  uint64_t dataBytes = 0;
  bool hasEntry = false;
  uint32_t entry = 0;
  for (const auto& numbered : recordLines(image)) {
    Record record;
    const bool good = readRecord(numbered.second, &record);
    if (!sum.ok && numbered.first == sum.badLine) {
      FUZZ_CHECK(!good, "the line found bad breaks a rule");
      return;
    }
    FUZZ_CHECK(good, "every line of a good image, and before a bad line, keeps every rule");
    ++records;
    if (record.type >= 1 && record.type <= 3) {
      ++dataRecords;
      dataBytes += record.dataBytes;
    } else if (record.type >= 7) {
      hasEntry = true;
      entry = record.address;
    }
  }
  if (!sum.ok) {
    FUZZ_CHECK(records == 0 && sum.badLine == 0, "an image is bad for a line or for no records");
    return;
  }
  FUZZ_CHECK(sum.records == records && sum.dataRecords == dataRecords &&
                 sum.dataBytes == dataBytes && sum.hasEntry == hasEntry &&
                 (!hasEntry || sum.entryAddress == entry),
             "a good image's totals are the ones counted line by line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string image(reinterpret_cast<const char*>(data), size);
  const vctl::SRecordSummary sum = vctl::checkSRecordImage(image);
  const int lines = static_cast<int>(std::count(image.begin(), image.end(), '\n')) + 1;
  if (sum.ok) {
    FUZZ_CHECK(sum.badLine == 0 && sum.problem.empty(), "a good image has no bad line");
    FUZZ_CHECK(sum.records > 0, "a good image has records");
  } else {
    FUZZ_CHECK(!sum.problem.empty(), "a bad image says what is wrong");
    FUZZ_CHECK(sum.badLine >= 0 && sum.badLine <= lines, "the bad line is inside the image");
  }
  FUZZ_CHECK(sum.dataRecords >= 0 && sum.dataRecords <= sum.records,
             "data records are among the records");
  FUZZ_CHECK(sum.dataBytes <= static_cast<uint64_t>(sum.dataRecords) * 255,
             "no record holds more than 255 data bytes");
  if (sum.dataBytes > 0)
    FUZZ_CHECK(sum.lowAddress <= sum.highAddress,
               "the data's lowest address is not above its highest");
  for (char c : sum.header) FUZZ_CHECK(c >= 32 && c < 127, "the header is printable");
  checkLineByLine(image, sum);
  checkVersion(sum.header);
  checkVersion(image);
  return 0;
}
