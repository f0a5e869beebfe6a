// One run of the real station for an end-to-end test (see the header).
#include "station_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// The process's own environment, which wineEnvironment copies, filtered, into every child it
// builds.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// True only while waitpid with WNOHANG reports the child still running (0). When the child has
// ended, this call reaps it and fills `status`; any later call then gets -1 from waitpid, so it
// still answers false. A pid of 0 or less counts as gone, so endChild never signals a process
// group.
bool alive(pid_t pid, int* status) {
  if (pid <= 0) return false;
  const pid_t done = waitpid(pid, status, WNOHANG);
  return done == 0;
}

// Ends a child of ours: SIGTERM, then SIGKILL after the grace time.
void endChild(pid_t pid, int graceMs) {
  // Polls every 20 ms, so a grace of 2000 ms allows up to 100 checks before SIGKILL. The blocking
  // waitpid then reaps the child, leaving no zombie.
  int status = 0;
  if (!alive(pid, &status)) return;
  kill(pid, SIGTERM);
  for (int waited = 0; waited < graceMs; waited += 20) {
    if (!alive(pid, &status)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
}

std::vector<std::string> wineEnvironment(const std::string& prefix,
                                         const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // The test's own Wine, simulator, display and preload settings are dropped so that they cannot
    // leak into the child; the ones the rig needs are set fresh below.
    if (entry.rfind("WINE", 0) == 0 || entry.rfind("VYR_SIM_", 0) == 0 ||
        entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("LD_PRELOAD=", 0) == 0)
      continue;
    env.push_back(entry);
  }
  // COM1 has the modem lines of a real port: the children are Wine's
  // processes only, so the preload goes straight into their environment
  // (scripts/lib/wine.sh says more).
  const std::string preload = std::string(VYR_HOST_BUILD_DIR) + "/modem-lines";
  // The check looks for the 32-bit build only, while the entry keeps `$LIB` for the dynamic loader
  // to expand per process.
  if (fs::exists(preload + "/lib/i386-linux-gnu/libvyr-modem-lines.so"))
    env.push_back("LD_PRELOAD=" + preload + "/$LIB/libvyr-modem-lines.so");
  env.push_back("WINEPREFIX=" + prefix);
  env.push_back("WINEARCH=win32");
  env.push_back("WINEDEBUG=-all");
  // No debugger on a crash: without a display Wine's debugger waits forever
  // and the test would hang instead of failing.
  env.push_back("WINEDLLOVERRIDES=mscoree=;mshtml=;winemenubuilder.exe=d;winedbg.exe=d");
  // `extra` goes last, after the rig's entries.
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// Returns the child's pid, or -1 with `error` set when fork fails. argv and envp point into the
// caller's strings, so these must outlive the exec.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& directory, int stdinFd, int stdoutFd, const std::string& logPath,
            std::string* error) {
  // posix_spawn has no portable way to change the folder: fork and exec.
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    *error = "cannot fork";
    return -1;
  }
  if (pid == 0) {
    // A session of its own puts the child in a separate process group.
    setsid();
    // A folder that cannot be entered ends the child with 127, the same code as a failed exec.
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(127);
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // Without a given descriptor, stdin reads /dev/null and stdout goes to the log; stderr always
    // goes to the log, which is opened for appending.
    dup2(stdinFd >= 0 ? stdinFd : open("/dev/null", O_RDONLY), 0);
    dup2(stdoutFd >= 0 ? stdoutFd : log, 1);
    dup2(log, 2);
    // Closing every inherited descriptor keeps the pipe ends of the driver out of other children.
    // Otherwise the driver's stdout would stay open in them, and `drive` would not see end of file
    // when the driver goes.
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    // execvpe searches PATH for "wine".
    execvpe(args[0], args.data(), envp.data());
    _exit(127);
  }
  return pid;
}

std::string unixUser() {
  const passwd* user = getpwuid(getuid());
  // Falls back to "root" when the uid has no passwd entry; settingsFile builds its path under
  // drive_c/users from this name.
  return user ? user->pw_name : "root";
}

// INI text with the keys of `overrides` replacing or joining those of
// `base`, section by section, in order.
std::string mergeIni(const std::string& base, const std::string& overrides) {
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> sections;
  auto apply = [&sections](const std::string& text) {
    std::istringstream in(text);
    std::string line;
    size_t current = std::string::npos;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) continue;
      if (line.front() == '[') {
        const std::string name = line.substr(1, line.find(']') - 1);
        // `current == sections.size()` means the name was not found; the loop moves it to the
        // index of an existing section with the same name.
        current = sections.size();
        for (size_t i = 0; i < sections.size(); ++i)
          if (sections[i].first == name) current = i;
        if (current == sections.size()) sections.push_back({name, {}});
        continue;
      }
      if (current == std::string::npos) continue;
      const size_t equals = line.find('=');
      const std::string key = line.substr(0, equals);
      const std::string value = equals == std::string::npos ? "" : line.substr(equals + 1);
      auto& keys = sections[current].second;
      bool replaced = false;
      for (auto& entry : keys)
        if (entry.first == key) entry.second = value, replaced = true;
      if (!replaced) keys.push_back({key, value});
    }
  };
  apply(base);
  apply(overrides);
  std::string out;
  for (const auto& section : sections) {
    out += "[" + section.first + "]\r\n";
    for (const auto& entry : section.second) out += entry.first + "=" + entry.second + "\r\n";
  }
  return out;
}

void writeFile(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  // Binary mode writes the CRLF line ends exactly as given.
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

namespace station_session {

std::string winBuildDir() {
  // The environment variable wins over the path compiled in.
  const char* dir = getenv("VYR_WIN_BUILD_DIR");
  return dir ? dir : VYR_WIN_BUILD_DIR;
}

std::string e2ePrefix() { return winBuildDir() + "/wine-e2e/prefix"; }

std::string sourceDir() { return VYR_SOURCE_DIR; }

bool prepareWinePrefix(const std::string& prefix) {
  const std::string top = fs::path(prefix).parent_path().string();
  const std::string script = ". '" + sourceDir() + "/scripts/lib/wine.sh' && wine_prefix_ensure '" +
                             prefix + "' null && wine_desktop_keep '" + prefix + "' '" +
                             winBuildDir() + "/fixtures/desktop-keeper.exe'";
  const std::string command =
      "bash -c \"" + script + "\" </dev/null >>'" + top + "/prefix.log' 2>&1";
  fs::create_directories(top);
  // True only when the shell exits with status 0.
  return std::system(command.c_str()) == 0;
}

int runWine(const std::string& prefix, const std::vector<std::string>& args,
            const std::string& folder, const std::string& log, int timeoutMs) {
  std::vector<std::string> argv = {"wine"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string error;
  const pid_t pid = spawn(argv, wineEnvironment(prefix, {}), folder, -1, -1, log, &error);
  if (pid < 0) return -1;
  int status = 0;
  // alive reaps the child into `status` when it ends, so the loop exits with the exit status
  // ready. A time-out stops the child with a 2 s grace. An end by a signal also gives -1.
  for (int waited = 0; alive(pid, &status); waited += 20) {
    if (waited >= timeoutMs) {
      endChild(pid, 2000);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  // A file that cannot be opened yields "".
  text << in.rdbuf();
  return text.str();
}

// The first "key=" line in the named section wins. Matching "KEY=" as a prefix keeps "IP" from
// matching "IPX=". "<absent>" lets a test tell a missing key from an empty value.
std::string settingsValue(const std::string& iniText, const std::string& section,
                          const std::string& key) {
  std::istringstream in(iniText);
  std::string line, current;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[')
      current = line.substr(1, line.find(']') - 1);
    else if (current == section && line.rfind(key + "=", 0) == 0)
      return line.substr(key.size() + 1);
  }
  return "<absent>";
}

std::string received(StationSession& station) {
  // Asks the controller's control connection for its "rx" log and joins the console bytes of its
  // entries.
  return vctl::consoleBytes(vctl::parseConsoleLog(station.controller().control("rx").lines));
}

std::string receivedWithin(StationSession& station, const std::string& expected, int withinMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(withinMs);
  for (;;) {
    const std::string bytes = received(station);
    // Example with expected "abc": the reading "ab" is still a prefix, so polling goes on; "ax",
    // or anything longer than "abc", returns at once; "" keeps polling until the deadline.
    if (bytes == expected || expected.compare(0, bytes.size(), bytes) != 0) return bytes;
    if (std::chrono::steady_clock::now() >= deadline) return bytes;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Each step runs only if the one before it succeeded. A failure sets error_ and returns, leaving
// started() false. The controller comes first because startStation hands its ports to the station.
StationSession::StationSession(const StationOptions& options)
    : prefix_(options.prefix.empty() ? e2ePrefix() : options.prefix) {
  if (!preparePrefix()) return;
  if (options.startController) {
    vctl::SimLaunchOptions sim;
    sim.firmware = options.controllerFirmware;
    // The pty link that the prefix maps COM1 to, in the ports folder beside the prefix.
    sim.linkPath = fs::path(prefix_).parent_path().string() + "/ports/com1";
    controller_ = std::make_unique<vctl::SimProcess>(sim);
    if (!controller_->running()) {
      error_ = "virtual controller did not start: " + controller_->error();
      return;
    }
  }
  if (!prepareFolders(options) || !startDriver() || !startStation(options)) return;
  if (!options.waitForWindow) return;
  // The driver itself waits up to 20 s for a window of the station's main class.
  const std::string reply = drive("wait-window VOVEDEWndClass 20000");
  if (reply.rfind("ok", 0) != 0) {
    error_ = "the station's main window did not appear: " + reply;
    return;
  }
  if (options.connect) {
    command(station_ids::kConnect);
    // Up to 100 polls 50 ms apart, about 5 s, for the connected title.
    for (int i = 0; i < 100 && drive("title") != "ok VYR-ETH - Connected"; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (drive("title") != "ok VYR-ETH - Connected") error_ = "the station did not connect";
    // The title changes before the connect's line feed has crossed the pty:
    // wait for it, so that a test clearing the console log right away does
    // not find it there afterwards.
    for (int i = 0; controller_ && error_.empty() && i < 100 &&
                    received(*this).find('\n') == std::string::npos;
         ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

StationSession::~StationSession() {
  // The station is asked to close through its window first, and is ended by signal only after 10
  // s.
  if (stationPid_ > 0 && alive(stationPid_, &stationStatus_)) {
    drive("close");
    if (waitForExit(10000) < 0) endChild(stationPid_, 2000);
  }
  if (driverPid_ > 0) {
    if (toDriver_ >= 0) {
      const char quit[] = "quit\n";
      (void)!write(toDriver_, quit, sizeof quit - 1);
      close(toDriver_);
    }
    if (fromDriver_ >= 0) close(fromDriver_);
    endChild(driverPid_, 3000);
  }
  // The controller is stopped last, after the station and the driver.
  controller_.reset();
}

bool StationSession::preparePrefix() {
  if (!prepareWinePrefix(prefix_)) {
    error_ = "cannot prepare the Wine prefix " + prefix_;
    return false;
  }
  return true;
}

std::string StationSession::driveC() const { return prefix_ + "/drive_c"; }

std::string StationSession::productionFolder() const {
  return driveC() + "/zel/vovede_production/";
}

std::string StationSession::settingsFile() const {
  return driveC() + "/users/" + unixUser() +
         "/AppData/Roaming/Kinetic Vector/Production/vyr_eth.ini";
}

std::string StationSession::settingsText() const { return readTextFile(settingsFile()); }

std::string StationSession::setting(const std::string& section, const std::string& key) const {
  return settingsValue(settingsText(), section, key);
}

std::string StationSession::controllerValue(const std::string& key) {
  const vctl::ControlReply reply = controller().control("get " + key);
  // A refusal is wrapped in angle brackets, so it cannot be mistaken for a state value.
  return reply.ok ? reply.status : "<" + reply.status + ">";
}

bool StationSession::prepareFolders(const StationOptions& options) {
  std::error_code ignored;
  // c:\zel is wiped first, so no file from an earlier session stays in the folders.
  fs::remove_all(driveC() + "/zel", ignored);
  for (const char* sub : {"config", "fpga", "macros", "rtems"})
    fs::create_directories(productionFolder() + sub);
  for (const char* tool : {"tftp.exe", "ncftpput.exe"}) {
    const std::string from = winBuildDir() + "/tools/" + tool;
    // Tools are copied only when the build has them, and copy errors are ignored.
    if (fs::exists(from))
      fs::copy_file(from, productionFolder() + tool, fs::copy_options::overwrite_existing, ignored);
  }
  const std::string production = "c:\\zel\\vovede_production\\";
  // The rig's settings point every path at the production folder, the controller at loopback and
  // the port at COM1. Keys of extraSettings replace these one by one or join them. This step
  // always reports success.
  writeFile(
      settingsFile(),
      mergeIni("[General]\r\nPromptOnExit=false\r\nDeveloperMode=false\r\n"
               "[Paths]\r\nBasePath=c:\\zel\\\r\nExePath=" +
                   production + "\r\nConfigPath=" + production +
                   "config\\\r\nFpgaPath=" + production + "fpga\\\r\nMacroPath=" + production +
                   "macros\\\r\nRtemsPath=" + production + "rtems\\\r\nLastUsedPath=" + production +
                   "\r\n[Controller]\r\nIP=127.0.0.1\r\nID=0\r\n[Serial Port]\r\nPort=1\r\n",
               options.extraSettings));
  return true;
}

bool StationSession::startDriver() {
  // `in` carries requests to the driver's stdin and `out` carries its replies back. The parent
  // closes the child's ends once it has spawned the driver.
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) {
    error_ = "cannot make pipes for the driver";
    return false;
  }
  const std::string log = fs::path(prefix_).parent_path().string() + "/driver.log";
  driverPid_ = spawn({"wine", winBuildDir() + "/fixtures/station-driver.exe"},
                     wineEnvironment(prefix_, {}), "", in[0], out[1], log, &error_);
  close(in[0]);
  close(out[1]);
  toDriver_ = in[1];
  fromDriver_ = out[0];
  if (driverPid_ < 0) return false;
  std::string greeting;
  // An empty request sends nothing and only reads the next line. Up to three lines are read, which
  // skips other output until one starts with "ok ready".
  for (int i = 0; i < 3 && greeting.rfind("ok ready", 0) != 0; ++i) greeting = drive("");
  if (greeting.rfind("ok ready", 0) != 0) {
    error_ = "the automation driver did not start: " + greeting;
    return false;
  }
  return true;
}

bool StationSession::startStation(const StationOptions& options) {
  std::vector<std::string> extra;
  if (controller_) {
    const vctl::ReadyInfo& info = controller_->info();
    // The station gets the controller's loopback ports through these variables.
    extra = {"VYR_SIM_HOST=127.0.0.1", "VYR_SIM_MOTION_PORT=" + std::to_string(info.motionPort),
             "VYR_SIM_TFTP_PORT=" + std::to_string(info.tftpPort),
             "VYR_SIM_FTP_PORT=" + std::to_string(info.ftpPort)};
  }
  const std::string folder =
      options.stationFolder.empty() ? winBuildDir() + "/station" : options.stationFolder;
  const std::string log = fs::path(prefix_).parent_path().string() + "/station.log";
  stationPid_ = spawn({"wine", folder + "/vyr-eth.exe"}, wineEnvironment(prefix_, extra), folder,
                      -1, -1, log, &error_);
  // Success means only that the fork worked; whether the window appears is checked by the
  // constructor.
  return stationPid_ > 0;
}

std::string StationSession::drive(const std::string& request) {
  if (toDriver_ < 0) return "err no driver";
  if (!request.empty()) {
    const std::string line = request + "\n";
    if (write(toDriver_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
      return "err driver gone";
  }
  // Replies of waiting requests may take as long as the request says.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  for (;;) {
    // Bytes after the first newline stay in driverBuffer_ for the next call, so a line that
    // arrives split over reads, or several lines in one read, both come out one reply per call.
    const size_t end = driverBuffer_.find('\n');
    if (end != std::string::npos) {
      std::string reply = driverBuffer_.substr(0, end);
      driverBuffer_.erase(0, end + 1);
      if (!reply.empty() && reply.back() == '\r') reply.pop_back();
      return reply;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return "err driver did not answer";
    pollfd fd = {fromDriver_, POLLIN, 0};
    // A poll that times out or is interrupted loops back to the deadline check.
    if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(fromDriver_, buffer, sizeof buffer);
    // End of file or a read error means the driver has exited.
    if (n <= 0) return "err driver gone";
    driverBuffer_.append(buffer, n);
  }
}

std::string StationSession::value(const std::string& request) {
  const std::string reply = drive(request);
  EXPECT_EQ(reply.rfind("ok", 0), 0u) << request << " -> " << reply;
  // "ok abc" gives "abc" unescaped; a bare "ok" gives "". A reply without "ok" adds a non-fatal
  // test failure.
  return reply.size() > 3 ? driver_text::driverUnescape(reply.substr(3)) : "";
}

bool StationSession::chooseFile(const std::string& typedName) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Each try waits up to 10 s for the dialog and then up to 3 s for it to close after the name
    // is typed.
    if (drive("wait-dialog Open 10000") != "ok") return false;
    drive("open-file Open " + driver_text::driverEscape(typedName));
    if (drive("gone Open 3000") == "ok") return true;
  }
  return false;
}

int StationSession::waitForExit(int timeoutMs) {
  if (stationPid_ <= 0) return -1;
  for (int waited = 0;; waited += 20) {
    // The status is kept in stationStatus_, so the exit code is still read after an earlier alive
    // call, such as the destructor's, has reaped the process. Ending by a signal gives -1.
    if (!alive(stationPid_, &stationStatus_))
      return WIFEXITED(stationStatus_) ? WEXITSTATUS(stationStatus_) : -1;
    if (waited >= timeoutMs) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace station_session
