// The station as a whole, from outside: start-up refuses incomplete motion
// libraries, the main window connects to the controller's console and works
// as its terminal, and closing asks first and saves the settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "station_session.h"

namespace fs = std::filesystem;

namespace {

using station_ids::kCancel;
using station_ids::kConnect;
using station_ids::kDisconnect;
using station_ids::kExit;
using station_ids::kOk;
using station_session::receivedWithin;
using station_session::StationOptions;
using station_session::StationSession;
using station_session::winBuildDir;

const char kAppTitle[] = "VYR-ETH Production Tests";

// A station folder holding vyr-eth.exe and the given libraries.
std::string stationFolderWith(const std::string& name, const std::vector<std::string>& libraries) {
  const std::string folder = winBuildDir() + "/e2e-stations/" + name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::copy_file(winBuildDir() + "/station/vyr-eth.exe", folder + "/vyr-eth.exe");
  for (const std::string& library : libraries)
    fs::copy_file(winBuildDir() + "/" + library,
                  folder + "/" + fs::path(library).filename().string());
  return folder;
}

struct BindingCase {
  const char* name;
  std::vector<std::string> libraries;
  const char* message;  // nullptr: the main window appears
};

TEST(StationStartup, RefusesIncompleteMotionLibraries) {
  const BindingCase cases[] = {
      {"no-libraries",
       {},
       "This application requires version 400\nor later of the Kinetic Vector API!"},
      {"api-lacking-last",
       {"variants/api-lacking-last/kvapi32.dll", "station/kvdlg32.dll"},
       "This application requires version 400\nor later of the Kinetic Vector API!"},
      {"dialogs-lacking-one",
       {"station/kvapi32.dll", "variants/dialogs-lacking-one/kvdlg32.dll"},
       "This application requires version 400\nor later of the Kinetic Vector Dialogs!"},
      {"no-dialogs-library",
       {"station/kvapi32.dll"},
       "This application requires version 400\nor later of the Kinetic Vector Dialogs!"},
  };
  for (const BindingCase& c : cases) {
    SCOPED_TRACE(c.name);
    StationOptions options;
    options.startController = false;
    options.waitForWindow = false;
    options.stationFolder = stationFolderWith(c.name, c.libraries);
    StationSession station(options);
    ASSERT_TRUE(station.started()) << station.error();
    ASSERT_EQ(station.drive(std::string("wait-dialog \"") + kAppTitle + "\" 20000"), "ok");
    EXPECT_EQ(station.value(std::string("box-text \"") + kAppTitle + "\""), c.message);
    EXPECT_EQ(station.value(std::string("count \"") + kAppTitle + "\""), "1") << "one message only";
    if (std::string(c.message).find("API!") != std::string::npos) {
      const std::string modules = station.value(std::string("modules \"") + kAppTitle + "\"");
      EXPECT_EQ(modules.find("kvdlg32"), std::string::npos)
          << "the dialogs library is never loaded";
    }
    EXPECT_EQ(station.drive("wait-window VOVEDEWndClass 0").rfind("err", 0), 0u)
        << "no main window before the libraries are bound";
    station.drive(std::string("click \"") + kAppTitle + "\" " + std::to_string(kOk));
    EXPECT_EQ(station.waitForExit(10000), 0);
  }
}

TEST(StationWindow, ConnectsAndWorksAsTheControllersTerminal) {
  StationSession station;
  ASSERT_TRUE(station.started()) << station.error();
  EXPECT_EQ(station.value("title"), "VYR-ETH - Unconnected");
  station.controller().control("rx clear");

  station.command(kConnect);
  for (int i = 0; i < 100 && station.value("title") != "VYR-ETH - Connected"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(station.value("title"), "VYR-ETH - Connected");
  EXPECT_EQ(receivedWithin(station, "\n", 5000), "\n") << "one line feed after connecting";
  // The console sees DTR raised (with RTS, as the line settings ask) by the
  // time the line feed arrives.
  EXPECT_EQ(station.controller().control("modem").status, "dtr=1 rts=1 cts=1 dsr=1 dcd=1 ring=0");

  station.drive("type ve\\r");
  EXPECT_EQ(receivedWithin(station, "\nve\r", 5000), "\nve\r")
      << "typed bytes go out untranslated, and nothing came between";

  station.command(kDisconnect);
  for (int i = 0; i < 100 && station.value("title") != "VYR-ETH - Unconnected"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(station.value("title"), "VYR-ETH - Unconnected");
  // Disconnect drops DTR before it closes the port: the last change.
  std::string lastChange;
  for (int i = 0; i < 100 && lastChange != "dtr=0 rts=1"; ++i) {
    const std::vector<std::string> changes = station.controller().control("modem changes").lines;
    if (!changes.empty()) lastChange = changes.back().substr(changes.back().find(' ') + 1);
    if (lastChange != "dtr=0 rts=1") std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(lastChange, "dtr=0 rts=1");
  station.controller().control("rx clear");
  // Posted messages are taken in order: the line feed of the Connect posted
  // after the typing is the first byte that may arrive.
  station.drive("type xyz");
  station.command(kConnect);
  EXPECT_EQ(receivedWithin(station, "\n", 5000), "\n") << "typing while unconnected sends nothing";
}

TEST(StationWindow, AsksBeforeClosingAndSavesTheSettings) {
  StationOptions options;
  options.extraSettings = "[General]\r\nPromptOnExit=true\r\n";
  options.connect = true;
  StationSession station(options);
  ASSERT_TRUE(station.started()) << station.error();

  const std::string question = "Exit VYR ETH";
  station.command(kExit);
  ASSERT_EQ(station.drive("wait-dialog \"" + question + "\" 10000"), "ok");
  EXPECT_EQ(station.value("box-text \"" + question + "\""),
            "Are you sure you want to exit the VYR ETH Production test program?");
  station.drive("click \"" + question + "\" " + std::to_string(kCancel));
  ASSERT_EQ(station.drive("gone \"" + question + "\" 5000"), "ok");
  EXPECT_EQ(station.value("title"), "VYR-ETH - Connected") << "Cancel keeps window and connection";

  fs::remove(station.settingsFile());
  station.drive("close");
  ASSERT_EQ(station.drive("wait-dialog \"" + question + "\" 10000"), "ok");
  station.drive("click \"" + question + "\" " + std::to_string(kOk));
  EXPECT_EQ(station.waitForExit(15000), 0);
  const std::string saved = station.settingsText();
  EXPECT_NE(saved.find("PromptOnExit=true"), std::string::npos) << saved;
  EXPECT_NE(saved.find("IP=127.0.0.1"), std::string::npos) << saved;
  EXPECT_NE(saved.find("[Serial Port]"), std::string::npos) << saved;
}

// Log-off while connected: the station agrees without its exit question; an
// ending that is called off changes nothing; the session's end frees the
// port and saves the settings (the system would then end the process). Should
// the window still be closed after it, nothing more is saved.
TEST(StationWindow, EndOfTheWindowsSessionSavesTheSettingsOnceAndFreesThePort) {
  StationOptions options;
  options.extraSettings = "[General]\r\nPromptOnExit=true\r\n";
  options.connect = true;
  StationSession station(options);
  ASSERT_TRUE(station.started()) << station.error();
  fs::remove(station.settingsFile());

  EXPECT_EQ(station.drive("end-session 0"), "ok 1");
  EXPECT_FALSE(fs::exists(station.settingsFile())) << "called off: nothing saved";
  EXPECT_EQ(station.value("title"), "VYR-ETH - Connected");

  EXPECT_EQ(station.drive("end-session 1"), "ok 1");
  EXPECT_EQ(station.value("title"), "VYR-ETH - Unconnected");
  EXPECT_EQ(station.value("count \"Exit VYR ETH\""), "0") << "no exit question";
  const std::string saved = station.settingsText();
  EXPECT_NE(saved.find("PromptOnExit=true"), std::string::npos) << saved;
  EXPECT_NE(saved.find("IP=127.0.0.1"), std::string::npos) << saved;

  // The port is free: the controller's console takes a new connection.
  station.controller().control("rx clear");
  station.command(kConnect);
  EXPECT_EQ(receivedWithin(station, "\n", 5000), "\n");

  fs::remove(station.settingsFile());
  station.drive("close");
  ASSERT_EQ(station.drive("wait-dialog \"Exit VYR ETH\" 10000"), "ok");
  station.drive("click \"Exit VYR ETH\" " + std::to_string(kOk));
  EXPECT_EQ(station.waitForExit(15000), 0);
  EXPECT_FALSE(fs::exists(station.settingsFile())) << "saved once, at the session's end";
}

}  // namespace
