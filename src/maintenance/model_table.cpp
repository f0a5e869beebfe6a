// The model table: configuration file prefixes and FPGA file names with
// their codes, tried from the top; the first match wins.
#include "maintenance/model_table.h"

namespace {

struct ModelRow {
  const char* configurationPrefix;  // exactly ten characters
  int32_t configurationCode;
  const char* fpgaFileName;
  int32_t fpgaCode;
};

constexpr size_t kConfigurationPrefixLength = 10;

const ModelRow kModels[] = {
    {"vovede5004", 1000, "gatefab_5004.hex", 10}, {"vovede5040", 1001, "gatefab_5040.hex", 11},
    {"vovede5044", 1002, "gatefab_5044.hex", 12}, {"vovede5080", 1003, "gatefab_5080.hex", 13},
    {"vovede5084", 1004, "gatefab_5084.hex", 14}, {"vovede5008", 1005, "gatefab_5008.hex", 15},
};

}  // namespace

std::optional<int32_t> configurationCodeOf(const std::string& fileName) {
  if (fileName.size() < kConfigurationPrefixLength) return std::nullopt;
  for (const ModelRow& row : kModels)
    if (fileName.compare(0, kConfigurationPrefixLength, row.configurationPrefix) == 0)
      return row.configurationCode;
  return std::nullopt;
}

std::optional<int32_t> fpgaCodeOf(const std::string& fileName) {
  for (const ModelRow& row : kModels)
    if (fileName == row.fpgaFileName) return row.fpgaCode;
  return std::nullopt;
}
