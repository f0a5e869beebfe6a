// The release MSI deployed as IT deploys it, in a fresh Wine prefix of its
// own: a silent install replaces an older release and puts vyr-eth.exe under
// Program Files with a Start-menu shortcut and an installed-programs entry;
// the installed station
// starts with the maker's libraries where the maker's installer puts them
// (the system folder; the package has none), connects to the virtual
// controller and carries a typed command to it; installing the same MSI
// again changes nothing, the older one is refused over it; a silent uninstall removes our files,
// the shortcut and the entry and leaves the technician's settings file.
//
// The MSI comes from VYR_PACKAGE_DIR (scripts/test packages into it first).
#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>

#include "station_session.h"

namespace fs = std::filesystem;

namespace {

using station_session::prepareWinePrefix;
using station_session::readTextFile;
using station_session::receivedWithin;
using station_session::runWine;
using station_session::sourceDir;
using station_session::StationOptions;
using station_session::StationSession;
using station_session::winBuildDir;

const int kMsiexecMs = 180000;

std::string packageDir() {
  const char* dir = getenv("VYR_PACKAGE_DIR");
  return dir ? dir : VYR_PACKAGE_DIR;
}

// What a shell command printed (its standard output).
std::string commandOutput(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    pclose(pipe);
  }
  return text;
}

std::string unixUser() {
  const passwd* user = getpwuid(getuid());
  return user ? user->pw_name : "root";
}

std::string shellQuoted(const std::string& path) { return "'" + path + "'"; }

// A Unix path as Wine's Z: drive sees it.
std::string windowsPath(const std::string& unixPath) {
  std::string path = "Z:" + unixPath;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// What a shortcut (.lnk) says: its target, working folder and description,
// "target | folder | description", read from the link's LinkInfo and string
// data; "" when it cannot be read. The link's item list is left out: besides
// the target again it holds the modification dates of the folders on the way,
// which change whenever a file comes or goes there.
std::string shortcutSays(const std::string& bytes) {
  auto u16 = [&bytes](size_t at) {
    return at + 2 <= bytes.size()
               ? static_cast<unsigned>(static_cast<unsigned char>(bytes[at]) |
                                       static_cast<unsigned char>(bytes[at + 1]) << 8)
               : 0u;
  };
  auto u32 = [&u16](size_t at) { return u16(at) | u16(at + 2) << 16; };
  if (bytes.size() < 78 || u32(0) != 76) return "";
  const unsigned flags = u32(20);
  size_t at = 76;
  if (flags & 0x1) at += 2 + u16(at);  // the item list
  if (!(flags & 0x2) || at + 20 > bytes.size()) return "";
  const size_t linkInfo = at, basePath = linkInfo + u32(linkInfo + 16);
  const size_t end = bytes.find('\0', basePath);
  if (end == std::string::npos) return "";
  std::string says = bytes.substr(basePath, end - basePath);
  at = linkInfo + u32(linkInfo);
  for (unsigned bit : {0x4u, 0x8u, 0x10u, 0x20u, 0x40u}) {
    if (!(flags & bit)) continue;
    const size_t count = u16(at);
    std::string text;
    for (size_t i = 0; i < count; ++i) text += static_cast<char>(u16(at + 2 + 2 * i));
    at += 2 + ((flags & 0x80) ? 2 : 1) * count;
    while (!text.empty() && text.back() == '\0') text.pop_back();  // Wine counts the NUL too
    if (bit == 0x10) says += " | " + text;
    if (bit == 0x4) says += " | " + text;
  }
  return says;
}

// Every file under the given folders with its size and digest, or for a
// shortcut what it says, and (with `times`) its time: what "nothing changed"
// compares.
std::string snapshot(const std::vector<std::string>& folders, bool times) {
  std::ostringstream out;
  for (const std::string& folder : folders) {
    if (!fs::exists(folder)) {
      out << folder << " absent\n";
      continue;
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      const std::string bytes = readTextFile(file.string());
      out << file.string() << " "
          << (times ? std::to_string(fs::last_write_time(file).time_since_epoch().count()) : "")
          << " "
          << (file.extension() == ".lnk" ? shortcutSays(bytes)
                                         : std::to_string(bytes.size()) + " " +
                                               std::to_string(std::hash<std::string>()(bytes)))
          << "\n";
    }
  }
  return out.str();
}

class Installation {
 public:
  Installation() {
    top_ = winBuildDir() + "/wine-install";
    prefix_ = top_ + "/prefix";
  }
  ~Installation() {
    // This prefix's server and Wine processes only.
    std::system(("WINEPREFIX=" + shellQuoted(prefix_) + " wineserver -k >/dev/null 2>&1").c_str());
  }

  const std::string& prefix() const { return prefix_; }
  std::string log() const { return top_ + "/msiexec.log"; }
  std::string driveC() const { return prefix_ + "/drive_c"; }
  std::string installFolder() const { return driveC() + "/Program Files/VYR-ETH"; }
  // The Start-menu shortcut. Windows puts that of a per-machine package in
  // the all-users menu; Wine 8's msiexec puts it in the installing user's
  // (its ProgramMenuFolder does not follow ALLUSERS). Either counts; the
  // test requires one, and not both.
  std::vector<std::string> shortcutPlaces() const {
    const std::string name = "/Microsoft/Windows/Start Menu/Programs/VYR-ETH Production Test.lnk";
    return {driveC() + "/ProgramData" + name,
            driveC() + "/users/" + unixUser() + "/AppData/Roaming" + name};
  }
  std::string shortcut() const {
    for (const std::string& place : shortcutPlaces())
      if (fs::exists(place)) return place;
    return "";
  }
  std::string systemFolder() const { return driveC() + "/windows/system32"; }

  // A new prefix, as on a PC fresh from IT: whatever an earlier run left is removed.
  bool makeFresh() {
    std::system(("WINEPREFIX=" + shellQuoted(prefix_) + " wineserver -k >/dev/null 2>&1").c_str());
    std::error_code ignored;
    fs::remove_all(top_, ignored);
    return prepareWinePrefix(prefix_);
  }

  // msiexec with its arguments, silent, logging verbosely; its exit code.
  int msiexec(const std::string& action, const std::string& msi) {
    return runWine(prefix_,
                   {"msiexec", action, windowsPath(msi), "/qn", "/l*v", windowsPath(log())}, "",
                   top_ + "/wine.log", kMsiexecMs);
  }

  // The installed-programs entry of the product: its values, "" when absent.
  std::string uninstallEntry(const std::string& productCode) {
    const std::string out = top_ + "/reg-query.txt";
    const int status =
        runWine(prefix_,
                {"reg", "query",
                 "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + productCode},
                "", out, 60000);
    const std::string text = readTextFile(out);
    fs::remove(out);
    return status == 0 ? text : "";
  }

 private:
  std::string top_, prefix_;
};

// An MSI of an older release (1.0.0.0) holding the packaged exe, made as
// scripts/package makes its MSI; its path, or "" on failure.
std::string olderMsi(const std::string& zip) {
  const std::string stage = winBuildDir() + "/wine-install/older";
  fs::create_directories(stage);
  const std::string msi = stage + "/vyr-eth-1.0.0.0.msi";
  const std::string script =
      "unzip -p \"$2\" VYR-ETH/vyr-eth.exe >\"$1/vyr-eth.exe\" && "
      "cp \"$0/res/vyr-eth.ico\" \"$1/\" && . \"$0/scripts/lib/common.sh\" && "
      ". \"$0/scripts/lib/package.sh\" && "
      "package_msi \"$0\" \"$1\" 1.0.0.0 1700000000 \"$1/vyr-eth-1.0.0.0.msi\"";
  const std::string command = "bash -c " + shellQuoted(script) + " " + shellQuoted(sourceDir()) +
                              " " + shellQuoted(stage) + " " + shellQuoted(zip) + " >" +
                              shellQuoted(msi + ".log") + " 2>&1";
  return std::system(command.c_str()) == 0 ? msi : "";
}

std::string msiProperty(const std::string& msi, const std::string& name) {
  return commandOutput("msiinfo export " + shellQuoted(msi) + " Property | tr -d '\\r' | " +
                       "awk -F'\\t' '$1 == \"" + name + "\" { printf \"%s\", $2 }'");
}

TEST(Installer, DeploysRunsReinstallsAndRemoves) {
  // The package scripts/package made.
  std::vector<std::string> msis;
  if (fs::exists(packageDir()))
    for (const auto& entry : fs::directory_iterator(packageDir()))
      if (entry.path().extension() == ".msi") msis.push_back(entry.path().string());
  ASSERT_EQ(msis.size(), 1u) << "expected one MSI in " << packageDir()
                             << "; run scripts/package --out " << packageDir();
  const std::string msi = msis.front();
  const std::string productCode = msiProperty(msi, "ProductCode");
  ASSERT_FALSE(productCode.empty()) << "msiinfo cannot read " << msi;
  std::string zip = msi.substr(0, msi.size() - 4) + "-win32.zip";
  const std::string packagedExe = commandOutput("unzip -p " + shellQuoted(zip) +
                                                " VYR-ETH/vyr-eth.exe | sha256sum | cut -c1-64");

  Installation pc;
  ASSERT_TRUE(pc.makeFresh()) << "cannot make the prefix " << pc.prefix();

  // The maker's installer puts its two libraries in the system folder; the
  // exe finds them there through LoadLibraryA's search.
  for (const char* library : {"kvapi32.dll", "kvdlg32.dll"})
    fs::copy_file(winBuildDir() + "/station/" + library, pc.systemFolder() + "/" + library,
                  fs::copy_options::overwrite_existing);

  // 0. An older release is installed: the new one replaces it.
  const std::string older = olderMsi(zip);
  ASSERT_FALSE(older.empty()) << "cannot build an older MSI; see " << older << ".log";
  const std::string olderCode = msiProperty(older, "ProductCode");
  ASSERT_EQ(pc.msiexec("/i", older), 0) << "installing the older release failed; see " << pc.log();
  ASSERT_NE(pc.uninstallEntry(olderCode), "") << "the older release is listed";

  // 1. Silent install.
  ASSERT_EQ(pc.msiexec("/i", msi), 0) << "msiexec /i failed; see " << pc.log();
  EXPECT_EQ(pc.uninstallEntry(olderCode), "") << "the older release is replaced";
  EXPECT_EQ(commandOutput("sha256sum " + shellQuoted(pc.installFolder() + "/vyr-eth.exe") +
                          " | cut -c1-64"),
            packagedExe)
      << "the installed exe is the packaged one";
  std::vector<std::string> installed;
  for (const auto& entry : fs::directory_iterator(pc.installFolder()))
    installed.push_back(entry.path().filename().string());
  EXPECT_EQ(installed, std::vector<std::string>{"vyr-eth.exe"}) << "only the exe, no libraries";
  const std::string shortcut = pc.shortcut();
  int shortcuts = 0;
  for (const std::string& place : pc.shortcutPlaces()) shortcuts += fs::exists(place);
  EXPECT_EQ(shortcuts, 1) << "one Start-menu shortcut, in " << pc.shortcutPlaces().front() << " or "
                          << pc.shortcutPlaces().back();
  EXPECT_EQ(shortcutSays(readTextFile(shortcut)),
            "C:\\Program Files\\VYR-ETH\\vyr-eth.exe | VYR-ETH production test station | "
            "C:\\Program Files\\VYR-ETH\\")
      << "the shortcut starts the station in its folder: " << shortcut;
  const std::string entry = pc.uninstallEntry(productCode);
  EXPECT_NE(entry.find("VYR-ETH Production Test"), std::string::npos) << entry;
  EXPECT_NE(entry.find(msiProperty(msi, "ProductVersion")), std::string::npos) << entry;

  // 2. The installed station starts, connects and carries what is typed.
  std::string settingsFile, settings;
  {
    StationOptions options;
    options.prefix = pc.prefix();
    options.stationFolder = pc.installFolder();
    options.connect = true;
    StationSession station(options);
    ASSERT_TRUE(station.started()) << station.error();
    const std::string modules = station.value("modules main");
    for (const char* library : {"kvapi32.dll", "kvdlg32.dll"})
      EXPECT_NE(modules.find(library), std::string::npos)
          << library << " from the system folder is loaded: " << modules;
    ASSERT_TRUE(station.controller().control("rx clear").ok);
    station.drive("type help\\r");
    EXPECT_EQ(receivedWithin(station, "help\r", 5000), "help\r")
        << "typed help reaches the controller";
    settingsFile = station.settingsFile();
    station.drive("close");
    EXPECT_EQ(station.waitForExit(20000), 0) << "the station closes";
    settings = readTextFile(settingsFile);
  }
  ASSERT_FALSE(settings.empty()) << "the station left its settings in " << settingsFile;

  // 3. The same MSI again changes nothing.
  // The files keep even their times and bytes; Wine's msiexec writes the
  // shortcut anew, so for the Start menu what the shortcut says counts.
  const std::vector<std::string> files = {pc.installFolder()};
  const std::vector<std::string> menu = {fs::path(shortcut).parent_path()};
  const std::string filesBefore = snapshot(files, true), menuBefore = snapshot(menu, false);
  ASSERT_EQ(pc.msiexec("/i", msi), 0) << "a second msiexec /i failed; see " << pc.log();
  EXPECT_EQ(snapshot(files, true), filesBefore) << "a second install changed the installed files";
  EXPECT_EQ(snapshot(menu, false), menuBefore) << "a second install changed the Start menu";
  EXPECT_EQ(pc.uninstallEntry(productCode), entry) << "a second install changed the entry";

  // 3b. The older release does not go over the newer one.
  EXPECT_NE(pc.msiexec("/i", older), 0) << "a downgrade is refused";
  EXPECT_EQ(snapshot(files, true), filesBefore)
      << "a refused downgrade changed the installed files";
  EXPECT_EQ(pc.uninstallEntry(olderCode), "") << "a refused downgrade is not listed";
  EXPECT_EQ(pc.uninstallEntry(productCode), entry);

  // 4. Silent uninstall: our files, shortcut and entry go; the settings stay.
  ASSERT_EQ(pc.msiexec("/x", msi), 0) << "msiexec /x failed; see " << pc.log();
  EXPECT_FALSE(fs::exists(pc.installFolder() + "/vyr-eth.exe"));
  EXPECT_FALSE(fs::exists(pc.installFolder())) << "the emptied folder is removed";
  EXPECT_EQ(pc.shortcut(), "") << "the shortcut is gone";
  EXPECT_EQ(pc.uninstallEntry(productCode), "") << "the installed-programs entry is gone";
  EXPECT_EQ(readTextFile(settingsFile), settings) << "the technician's settings are untouched";
  for (const char* library : {"kvapi32.dll", "kvdlg32.dll"})
    EXPECT_TRUE(fs::exists(pc.systemFolder() + "/" + library))
        << "the maker's " << library << " stays";
}

}  // namespace
