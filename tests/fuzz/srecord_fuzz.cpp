// The boot monitor's S-record check fed whatever arrives by TFTP. Input: the
// image text. Checks: a good image has records and no bad line, a bad one a
// problem and a line number inside the image; the totals agree with each
// other; the header holds printable characters only; the version found in a
// header is digits with dots between them, taken from the header.
#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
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
  checkVersion(sum.header);
  checkVersion(image);
  return 0;
}
