// Checks an S-record image line by line, as the boot monitor does while it
// loads one: record type, byte count against the line length, hex digits,
// checksum. Gives the totals the boot monitor reports.
#pragma once

#include <cstdint>
#include <string>

namespace vctl {

struct SRecordSummary {
  bool ok = false;
  int badLine = 0;           // 1-based line number of the first bad line
  std::string problem;       // what is wrong with it
  int records = 0;           // records of any type
  int dataRecords = 0;       // S1/S2/S3
  uint64_t dataBytes = 0;    // data bytes of S1/S2/S3 records
  uint32_t lowAddress = 0;   // lowest data address
  uint32_t highAddress = 0;  // highest data address (inclusive)
  bool hasEntry = false;     // an S7/S8/S9 record was seen
  uint32_t entryAddress = 0;
  std::string header;  // S0 data as text (printable characters only)
};

// Checks the whole image text (lines end in LF or CR LF; blank lines are
// skipped). Returns the totals or the first bad line.
SRecordSummary checkSRecordImage(const std::string& image);

// Firmware version found in an S0 header text ("4.3.0" in "rtems 4.3.0"),
// or "" when there is none.
std::string versionFromHeader(const std::string& header);

}  // namespace vctl
