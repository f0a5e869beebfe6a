// One run of the real station for an end-to-end test: the virtual
// controller on its pseudo-terminal (mapped to COM1 of the test prefix) and
// loopback ports, the station's folders and settings in the prefix, vyr-eth.exe
// under Wine, and the automation driver that operates its windows. Everything
// started here is stopped by PID when the session ends. Beside it, what the
// tests read: the controller's console bytes and state values, and the
// settings file the station saved.
//
//   StationSession station;                       // controller in the boot monitor
//   ASSERT_TRUE(station.started()) << station.error();
//   station.command(station_ids::kConnect);       // File > Connect Serial Port
//   station.controllerValue("mode");              // "pmon"
//   station.setting("Controller", "IP");          // from vyr_eth.ini
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "driver_text.h"
#include "sim_launcher.h"
#include "station_ids.h"

namespace station_session {

struct StationOptions {
  bool startController = true;
  bool controllerFirmware = false;  // the controller starts with its firmware running
  bool connect = false;             // connect the serial port once the window is up
  std::string
      extraSettings;  // vyr_eth.ini lines that replace or join the test rig's (with sections)
  std::string stationFolder;  // where vyr-eth.exe and the libraries are (default: the build's)
  bool waitForWindow = true;  // false when the station is expected to stop before it
  std::string prefix;         // a Wine prefix of the test's own (default: e2ePrefix())
};

class StationSession {
 public:
  explicit StationSession(const StationOptions& options = StationOptions());
  ~StationSession();
  StationSession(const StationSession&) = delete;
  StationSession& operator=(const StationSession&) = delete;

  bool started() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // One driver request; the reply line ("ok ..." or "err ...").
  std::string drive(const std::string& request);
  // The value after "ok " of a request that must succeed (test failure otherwise).
  std::string value(const std::string& request);
  // Posts a menu command (station_ids.h) to the main window: "command ID".
  std::string command(int menuId) { return drive("command " + std::to_string(menuId)); }
  // Types a name into the station's file-open dialog "Open" and presses
  // Open; true once the dialog has gone. The dialog may still be filling in
  // its empty name box when it first shows, so a name that did not take is
  // typed again (three tries).
  bool chooseFile(const std::string& typedName);

  vctl::SimProcess& controller() { return *controller_; }
  // One value of the controller's state (its control request "get KEY"),
  // or "<why>" when the controller refuses it.
  std::string controllerValue(const std::string& key);
  pid_t stationPid() const { return stationPid_; }

  // Waits for the station process to end; its exit code, or -1 on time-out.
  int waitForExit(int timeoutMs);

  // Paths: the prefix's C: drive and the station's production folder, as
  // Unix paths; the settings file the station reads and writes.
  std::string driveC() const;
  std::string productionFolder() const;  // c:\zel\vovede_production\ on Unix
  std::string settingsFile() const;
  // The settings file as it is now ("" when there is none), and one value in
  // it ("<absent>" when the key is not in that section).
  std::string settingsText() const;
  std::string setting(const std::string& section, const std::string& key) const;

 private:
  bool preparePrefix();
  bool prepareFolders(const StationOptions& options);
  bool startStation(const StationOptions& options);
  bool startDriver();

  std::string prefix_;
  std::string error_;
  std::unique_ptr<vctl::SimProcess> controller_;
  pid_t stationPid_ = -1;
  int stationStatus_ = -1;
  pid_t driverPid_ = -1;
  int toDriver_ = -1;
  int fromDriver_ = -1;
  std::string driverBuffer_;
};

// The test rig's paths.
std::string winBuildDir();
std::string e2ePrefix();
std::string sourceDir();

// Creates a Wine prefix as the test rig makes them (COM1..COM4 mapped to the
// links in <prefix>/../ports) and starts its server; false on failure.
bool prepareWinePrefix(const std::string& prefix);

// Runs `wine ARGS...` in PREFIX (folder FOLDER, output appended to LOG) to
// its end; its exit code, or -1 when it did not end within timeoutMs (it is
// then stopped).
int runWine(const std::string& prefix, const std::vector<std::string>& args,
            const std::string& folder, const std::string& log, int timeoutMs);

// A whole file, and one value of INI text ("<absent>" when the key is not
// in that section): for reading the settings file the station saved.
std::string readTextFile(const std::string& path);
std::string settingsValue(const std::string& iniText, const std::string& section,
                          const std::string& key);

// Console bytes the controller received since its log was last cleared, and
// the chunks with their times.
std::string received(StationSession& station);

// Polls what the controller received until it is `expected`, or no longer
// on the way to it (not a prefix), or `withinMs` has passed; returns the last
// reading.
std::string receivedWithin(StationSession& station, const std::string& expected, int withinMs);

}  // namespace station_session
