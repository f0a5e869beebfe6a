// The model table: configuration files by their first ten characters, FPGA
// files by their whole name, both exact in letter case.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "maintenance/model_table.h"

namespace {

// A file name and the code the table must give it, or nullopt for no match.
struct NameRow {
  const char* name;
  const char* fileName;
  std::optional<int32_t> code;
};

// Only the first ten characters, "vovede" and four digits, are compared, exactly and from the
// start. Any ending or extension is therefore allowed, and nine characters are too few. Codes run
// from 1000 to 1005 in the rows' model order.
TEST(ModelTable, ConfigurationFilesAreKnownByTheirFirstTenCharacters) {
  const NameRow rows[] = {
      {"5004", "vovede5004.hex", 1000},
      {"5040", "vovede5040_x.hex", 1001},
      {"5044", "vovede5044.txt", 1002},
      {"5080", "vovede5080", 1003},
      {"5084 with a suffix", "vovede5084_axis8.hex", 1004},
      {"5008", "vovede5008-rev2.hex", 1005},
      {"upper case", "VOVEDE5084.hex", std::nullopt},
      {"prefix not at the start", "cfg_vovede5084.hex", std::nullopt},
      {"nine characters", "vovede508", std::nullopt},
      {"empty", "", std::nullopt},
      {"unknown model", "vovede5085.hex", std::nullopt},
      {"FPGA name", "gatefab_5084.hex", std::nullopt},
  };
  for (const NameRow& row : rows)
    EXPECT_EQ(configurationCodeOf(row.fileName), row.code) << row.name;
}

// The whole name must equal gatefab_ plus the model and .hex, so any suffix, other extension or
// capital letter is refused. Codes run from 10 to 15 in the same model order as the configuration
// codes.
TEST(ModelTable, FpgaFilesAreKnownByTheirWholeName) {
  const NameRow rows[] = {
      {"5004", "gatefab_5004.hex", 10},
      {"5040", "gatefab_5040.hex", 11},
      {"5044", "gatefab_5044.hex", 12},
      {"5080", "gatefab_5080.hex", 13},
      {"5084", "gatefab_5084.hex", 14},
      {"5008", "gatefab_5008.hex", 15},
      {"suffix", "gatefab_5040_b.hex", std::nullopt},
      {"upper-case initial", "Gatefab_5040.hex", std::nullopt},
      {"no extension", "gatefab_5040", std::nullopt},
      {"other extension", "gatefab_5040.txt", std::nullopt},
      {"configuration name", "vovede5040.hex", std::nullopt},
  };
  for (const NameRow& row : rows) EXPECT_EQ(fpgaCodeOf(row.fileName), row.code) << row.name;
}

}  // namespace
