// Reading the firmware version file: the first line only, at most 79
// characters, nothing for an empty file, nothing at all for a missing one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "maintenance/version_file.h"

namespace {

class VersionFile : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (std::filesystem::temp_directory_path() /
             ("vyr-version-" + std::to_string(getpid()) + ".txt"))
                .string();
  }
  void TearDown() override { std::remove(path_.c_str()); }
  void write(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
  std::string path_;
};

struct LineRow {
  const char* name;
  std::string contents;
  std::string line;
};

TEST_F(VersionFile, GivesTheFirstLineAsRead) {
  const LineRow rows[] = {
      {"line end kept, later lines ignored", "4.2.1\nbuilt 2019\nmore\n", "4.2.1\n"},
      {"no line end", "4.2.1", "4.2.1"},
      {"79 characters and a line end", std::string(79, 'a') + "\n", std::string(79, 'a')},
      {"100 characters", std::string(100, 'b') + "\n", std::string(79, 'b')},
      {"empty first line", "\nsecond\n", "\n"},
      // A file without any line shows nothing after the label.
      {"empty file", "", ""},
  };
  for (const LineRow& row : rows) {
    write(row.contents);
    EXPECT_EQ(readVersionLine(path_), row.line) << row.name;
  }
}

TEST_F(VersionFile, MissingFileGivesNothing) { EXPECT_EQ(readVersionLine(path_), std::nullopt); }

TEST(VersionMessages, TextsAreExact) {
  EXPECT_EQ(versionMessage("4.2.1\n"), "RTEMS firmware version: 4.2.1\n");
  EXPECT_EQ(versionMessage(""), "RTEMS firmware version: ");
  EXPECT_EQ(versionFileErrorMessage("c:\\zel\\vovede_production\\rtems\\version.txt"),
            "Error opening c:\\zel\\vovede_production\\rtems\\version.txt. Check the "
            "application paths in \"Tools | Options\".");
}

}  // namespace
