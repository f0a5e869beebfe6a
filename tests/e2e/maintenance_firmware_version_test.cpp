// Get RTEMS Version with the real station: the first line of version.txt in
// the firmware-images folder as the text-mode read gives it (CR LF becomes a
// line feed, at most 79 characters, nothing for an empty file), or an
// "Error" box naming the full path when the file is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "station_session.h"

namespace fs = std::filesystem;

namespace {

using station_ids::kFirmwareVersion;
using station_ids::kOk;
using station_session::sourceDir;
using station_session::StationOptions;
using station_session::StationSession;

struct VersionCase {
  const char* name;
  const char* sample;   // copied from sim/samples (nullptr: `content`)
  std::string content;  // written as bytes
  bool fileThere;
  const char* caption;
  std::string boxText;
};

TEST(StationFirmwareVersion, ShowsTheFirstLineOfTheVersionFile) {
  StationOptions options;
  options.startController = false;  // the controller is not asked
  StationSession station(options);
  ASSERT_TRUE(station.started()) << station.error();
  const std::string versionFile = station.productionFolder() + "rtems/version.txt";
  const std::string longLine(100, '7');

  const VersionCase cases[] = {
      {"the sample file: first line, its CR LF read as a line feed", "rtems/version.txt", "", true,
       "VYR-ETH Firmware", "RTEMS firmware version: 4.2.1\n"},
      {"a first line of 100 characters shows 79", nullptr, longLine + "\r\n", true,
       "VYR-ETH Firmware", "RTEMS firmware version: " + longLine.substr(0, 79)},
      {"an empty file shows nothing after the text", nullptr, "", true, "VYR-ETH Firmware",
       "RTEMS firmware version: "},
      {"no version file", nullptr, "", false, "Error",
       "Error opening c:\\zel\\vovede_production\\rtems\\version.txt. Check the application "
       "paths in \"Tools | Options\"."},
  };
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(versionFile);
    if (c.sample)
      fs::copy_file(sourceDir() + "/sim/samples/" + c.sample, versionFile);
    else if (c.fileThere)
      std::ofstream(versionFile, std::ios::binary) << c.content;

    station.command(kFirmwareVersion);
    ASSERT_EQ(station.drive("wait-dialog \"" + std::string(c.caption) + "\" 10000"), "ok");
    EXPECT_EQ(station.value("box-text \"" + std::string(c.caption) + "\""), c.boxText);
    station.drive("click \"" + std::string(c.caption) + "\" " + std::to_string(kOk));
    ASSERT_EQ(station.drive("gone \"" + std::string(c.caption) + "\" 10000"), "ok");
  }
}

}  // namespace
