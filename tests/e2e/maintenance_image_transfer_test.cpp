// The image transfer of Load Firmware To Ram end to end: in developer mode
// the operator picks the image in the file-open dialog (cancel sends nothing;
// a file in another folder is sent and its folder remembered in the settings
// file), and a failed transfer shows the stand-in tool's exit code or the
// missing image in an "Error" box.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>

#include "station_session.h"

namespace fs = std::filesystem;

namespace {

using station_ids::kCancel;
using station_ids::kLoadFirmwareToRam;
using station_ids::kOk;
using station_session::received;
using station_session::sourceDir;
using station_session::StationOptions;
using station_session::StationSession;

const char kBootMonitorLines[] = "set hostport ethernet\nload 1000000\n";

// Waits until the command posted last has returned (see the boot-monitor
// test): once the boot monitor has its two lines, the window's next sent
// message is taken only when the command is back in the message loop.
void waitForCommandEnd(StationSession& station) {
  const std::string lines = kBootMonitorLines;
  for (int i = 0; i < 200 && received(station).size() < lines.size(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  station.value("title");
}

// A folder outside the station's folders, removed before and after use.
struct OtherFolder {
  explicit OtherFolder(std::string where) : path(std::move(where)) { fs::remove_all(path); }
  ~OtherFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  std::string path;
};

TEST(StationImageTransfer, DeveloperModeSendsTheChosenImageAndRemembersItsFolder) {
  StationOptions options;
  options.connect = true;
  options.extraSettings = "[General]\r\nDeveloperMode=true\r\n";
  StationSession station(options);
  ASSERT_TRUE(station.started()) << station.error();
  const OtherFolder images(station.driveC() + "/images");
  fs::create_directories(station.driveC() + "/images/test");
  fs::copy_file(sourceDir() + "/sim/samples/rtems/rtems-vovede.hex",
                station.driveC() + "/images/test/fw2.hex");
  fs::copy_file(sourceDir() + "/sim/samples/rtems/rtems-vovede.hex",
                station.productionFolder() + "fw1.hex");

  {
    SCOPED_TRACE("cancelled: nothing is sent");
    station.command(kLoadFirmwareToRam);
    ASSERT_EQ(station.drive("wait-dialog Open 10000"), "ok");
    station.drive("click Open " + std::to_string(kCancel));
    ASSERT_EQ(station.drive("gone Open 10000"), "ok");
    waitForCommandEnd(station);
    EXPECT_EQ(station.controllerValue("image"), "") << "no image arrived";
    EXPECT_EQ(station.value("count Error"), "0");
  }
  const struct {
    const char* name;
    const char* typed;  // a name without drive is found in the folder the dialog shows
    const char* image;
  } choices[] = {
      {"the dialog starts in the last used folder", "fw1.hex", "fw1.hex"},
      {"a file in another folder", "c:\\images\\test\\fw2.hex", "fw2.hex"},
  };
  for (const auto& choice : choices) {
    SCOPED_TRACE(choice.name);
    station.controller().control("rx clear");
    station.command(kLoadFirmwareToRam);
    ASSERT_EQ(station.drive("wait-dialog Open 10000"), "ok");
    ASSERT_TRUE(station.chooseFile(choice.typed)) << "the file was found";
    waitForCommandEnd(station);
    EXPECT_EQ(received(station), kBootMonitorLines) << "the dialog comes after the two lines";
    EXPECT_EQ(station.controllerValue("image"), choice.image);
    EXPECT_EQ(station.controllerValue("image_good"), "1");
    EXPECT_EQ(station.controllerValue("ram_81030000"), std::string("firmware ") + choice.image);
  }

  station.drive("close");
  ASSERT_EQ(station.waitForExit(15000), 0);
  EXPECT_EQ(station.setting("Paths", "LastUsedPath"), "c:\\images\\test\\")
      << "the chosen file's folder, with its trailing backslash";
}

struct TransferFailure {
  const char* name;
  const char* controllerFault;  // nullptr: none
  bool imageThere;
  const char* message;
};

TEST(StationImageTransfer, AFailedTransferIsReportedInAnErrorBox) {
  StationOptions options;
  options.connect = true;
  StationSession station(options);
  ASSERT_TRUE(station.started()) << station.error();
  const std::string image = station.productionFolder() + "rtems/rtems-vovede.hex";
  const TransferFailure failures[] = {
      {"the controller refuses the image (the stand-in tool ends with 3)", "tftp refuse", true,
       "Tftp returned error 3"},
      {"the standard image is missing", nullptr, false,
       "Test macro c:\\zel\\vovede_production\\rtems\\rtems-vovede.hex not found. Check the "
       "application paths in \"Tools | Options\"."},
  };
  for (const TransferFailure& failure : failures) {
    SCOPED_TRACE(failure.name);
    station.controller().control("fault clear");
    if (failure.controllerFault)
      station.controller().control(std::string("fault ") + failure.controllerFault);
    fs::remove(image);
    if (failure.imageThere)
      fs::copy_file(sourceDir() + "/sim/samples/rtems/rtems-vovede.hex", image);
    station.controller().control("rx clear");

    station.command(kLoadFirmwareToRam);
    ASSERT_EQ(station.drive("wait-dialog Error 70000"), "ok");
    EXPECT_EQ(station.value("box-text Error"), failure.message);
    station.drive("click Error " + std::to_string(kOk));
    ASSERT_EQ(station.drive("gone Error 10000"), "ok");
    waitForCommandEnd(station);
    EXPECT_EQ(received(station), kBootMonitorLines) << "nothing more is sent after the failure";
    EXPECT_EQ(station.controllerValue("image"), "");
  }
}

}  // namespace
