// The FTP server against our own client and, where present, curl: uploads
// into /update and /home/user, refusals of other places, and refusal while
// the boot monitor runs; uploads of one name at once, a control connection
// lost mid-upload, refused command lines, and the cap on connections.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "control_client.h"
#include "ftp_command.h"
#include "sim_launcher.h"
#include "child_programs.h"
#include "ftp_client.h"
#include "test_files.h"

namespace {

// A new simulator is started for each test because gtest builds a new fixture object per test.
// SetUp stops the test at once if the simulator did not start, and keeps its FTP port for the
// helpers.
struct Ftp : ::testing::Test {
  vctl::SimProcess sim{child_programs::simOptions(true)};
  uint16_t port = 0;
  void SetUp() override {
    ASSERT_TRUE(sim.running()) << sim.error();
    port = static_cast<uint16_t>(sim.info().ftpPort);
  }
  // Reads what the server stored, given a path relative to the simulator's root folder, e.g.
  // "update/x.hex".
  std::string stored(const std::string& rel) {
    return test_files::readFile(sim.info().root + "/" + rel);
  }
  // Logs in anonymously and checks each reply code in turn: 220 greeting, 331 after USER, 230
  // after PASS. A failed step only returns from here, so the caller wraps it in
  // ASSERT_NO_FATAL_FAILURE.
  void login(ftp_client::FtpClient& c) {
    std::string greeting;
    ASSERT_TRUE(ftp_client::ftpConnect(c, port, &greeting));
    ASSERT_EQ(greeting.substr(0, 3), "220") << greeting;
    ASSERT_EQ(ftp_client::ftpCommand(c, "USER anonymous").substr(0, 3), "331");
    ASSERT_EQ(ftp_client::ftpCommand(c, "PASS me@").substr(0, 3), "230");
  }
};

// An upload held open half-way: logged in, data connected, STOR answered 150.
struct OpenUpload {
  ftp_client::FtpClient control;
  // Stays -1 until beginUpload connects the data socket. The destructor closes it, so an upload
  // left open by a failed assertion is still torn down.
  int dataFd = -1;
  ~OpenUpload() { vctl::closeFd(dataFd); }
};

::testing::AssertionResult beginUpload(uint16_t port, const std::string& name, OpenUpload& u) {
  // Returns an AssertionResult instead of asserting, so the caller's ASSERT_TRUE prints the
  // server's reply on failure. The login is made with /update as the folder.
  if (!ftp_client::ftpLogin(u.control, port, "/update"))
    return ::testing::AssertionFailure() << "login failed";
  // The PASV reply carries "(h1,h2,h3,h4,p1,p2)". The host numbers are parsed but not used: the
  // data connection always goes to 127.0.0.1.
  std::string pasv = ftp_client::ftpCommand(u.control, "PASV");
  unsigned h1, h2, h3, h4, p1, p2;
  size_t open = pasv.find('(');
  if (open == std::string::npos ||
      sscanf(pasv.c_str() + open, "(%u,%u,%u,%u,%u,%u)", &h1, &h2, &h3, &h4, &p1, &p2) != 6)
    return ::testing::AssertionFailure() << pasv;
  std::string error;
  // The data port is p1*256+p2, e.g. (127,0,0,1,4,1) gives 4*256+1 = 1025. The connect gives up
  // after 3000 ms.
  u.dataFd = vctl::connectTcp("127.0.0.1", static_cast<uint16_t>(p1 * 256 + p2), 3000, &error);
  if (u.dataFd < 0) return ::testing::AssertionFailure() << error;
  // STOR is sent only after the data connection is up, and its 150 means the server now waits for
  // bytes. The caller sends them and closes dataFd to finish.
  std::string mark = ftp_client::ftpCommand(u.control, "STOR " + name);
  if (mark.compare(0, 3, "150") != 0) return ::testing::AssertionFailure() << mark;
  return ::testing::AssertionSuccess();
}

// Bytes of one client: its letter throughout, so a mix would show.
std::string clientBytes(char letter, size_t size) { return std::string(size, letter); }

// Both clients open STOR on the same name before either sends a byte, then interleave their
// halves, so the server must keep the two uploads apart until each ends.
TEST_F(Ftp, ConcurrentUploadsOfOneName) {
  struct Row {
    const char* name;
    bool secondLosesControl;  // the second client's control connection closes half-way
    char stays;               // whose bytes the name holds at the end
  };
  const Row rows[] = {
      {"both complete: the later one stays", false, 'B'},
      {"the second one's control connection closes", true, 'A'},
  };
  // 3u << 20 is 3 MiB, so each client sends 2 * half = 6 MiB in two steps.
  const size_t half = 3u << 20;
  for (const Row& r : rows) {
    // Each row uses its own name, "both.hex" or "lost.hex".
    std::string name = std::string(r.secondLosesControl ? "lost" : "both") + ".hex";
    OpenUpload a, b;
    ASSERT_TRUE(beginUpload(port, name, a)) << r.name;
    ASSERT_TRUE(beginUpload(port, name, b)) << r.name;
    ASSERT_TRUE(vctl::sendAll(a.dataFd, clientBytes('A', half)));
    ASSERT_TRUE(vctl::sendAll(b.dataFd, clientBytes('B', half)));
    // Only the socket under b's control connection is closed. Its data connection stays open, so
    // the server sees the control side vanish mid-upload.
    if (r.secondLosesControl) vctl::closeFd(b.control.reader.fd);
    ASSERT_TRUE(vctl::sendAll(a.dataFd, clientBytes('A', half)));
    // Closing the data connection ends a's upload, and the 226 on a's control connection confirms
    // it was stored.
    vctl::closeFd(a.dataFd);
    EXPECT_EQ(ftp_client::ftpReply(a.control).substr(0, 3), "226") << r.name;
    // The result is not asserted, since in the lost-control row this send feeds an upload that
    // must end up not stored.
    vctl::sendAll(b.dataFd, clientBytes('B', half));
    vctl::closeFd(b.dataFd);
    if (r.secondLosesControl) {
      EXPECT_TRUE(child_programs::waitForEvent(sim, "ftp not stored update/" + name)) << r.name;
    } else {
      EXPECT_EQ(ftp_client::ftpReply(b.control).substr(0, 3), "226") << r.name;
    }
    // Both rows expect 6 MiB of a single letter: 'B' when b finishes after a, 'A' when b's upload
    // is dropped. Any interleaving would leave a second letter.
    std::string held = stored("update/" + name);
    EXPECT_TRUE(held == clientBytes(r.stays, 2 * half))
        << r.name << ": " << held.size() << " bytes starting " << held.substr(0, 8);
    // The folder must hold only the final name, so no client's temporary file may remain.
    EXPECT_EQ(test_files::folderEntries(sim.info().root + "/update"),
              std::vector<std::string>{name})
        << r.name << ": no temporary file left";
    // The reset and the removal leave /update empty for the next row, which that row's folder
    // check relies on.
    ASSERT_TRUE(sim.control("reset").ok);
    std::remove((sim.info().root + "/update/" + name).c_str());
  }
}

// Each row closes the control connection at a different point of the upload. The test waits for
// the "ftp not stored" event before looking at the folder, which must then be empty.
TEST_F(Ftp, UploadWhoseControlConnectionClosesIsNotStored) {
  struct Row {
    const char* name;
    size_t before;  // bytes sent before the control connection closes
    size_t after;   // bytes sent after it, then the data connection ends
  };
  const Row rows[] = {
      {"closed before any data", 0, 4096},
      {"closed half-way, the data ends at once", 100000, 0},
      {"closed half-way, the data goes on", 100000, 1u << 20},
  };
  int n = 0;
  for (const Row& r : rows) {
    // The names run drop1.hex to drop3.hex, one per row, so a leftover from an earlier row would
    // also fail the empty-folder check.
    std::string name = "drop" + std::to_string(++n) + ".hex";
    OpenUpload u;
    ASSERT_TRUE(beginUpload(port, name, u)) << r.name;
    ASSERT_TRUE(vctl::sendAll(u.dataFd, std::string(r.before, 'x'))) << r.name;
    vctl::closeFd(u.control.reader.fd);
    // The result is not asserted. With after = 0 nothing is sent and the data connection ends at
    // once.
    vctl::sendAll(u.dataFd, std::string(r.after, 'y'));
    vctl::closeFd(u.dataFd);
    EXPECT_TRUE(child_programs::waitForEvent(sim, "ftp not stored update/" + name)) << r.name;
    EXPECT_EQ(test_files::folderEntries(sim.info().root + "/update"), std::vector<std::string>{})
        << r.name << ": neither the file nor a temporary";
  }
}

// Each row logs in on a new connection, writes its raw bytes, and checks the reply prefix and
// whether the session survives.
TEST_F(Ftp, RefusedCommandLines) {
  struct Row {
    const char* name;
    std::string bytes;  // sent as they are
    const char* reply;
    bool closes;
  };
  // "NOOP " is 5 bytes, so "NOOP " + pad is exactly kFtpMaxCommandLine bytes before CR LF; one
  // more 'n' makes it one byte too long.
  const std::string pad(vctl::kFtpMaxCommandLine - 5, 'n');
  // The explicit length 14 keeps the NUL and the bytes after it; a plain literal would end the
  // string at the NUL.
  const Row rows[] = {
      {"NUL in a STOR name", std::string("STOR a\0b.hex\r\n", 14), "501 ", false},
      {"NUL in a folder", std::string("CWD /upd\0ate\r\n", 14), "501 ", false},
      {"CR inside a name", "STOR a\rb.hex\r\n", "501 ", false},
      {"no command name", "\r\n", "500 ", false},
      {"the longest line", "NOOP " + pad + "\r\n", "200", false},
      {"one byte too long, with its line end", "NOOP " + pad + "n\r\n", "500 ", true},
      {"far too long, no line end at all", "STOR " + std::string(3 * vctl::kFtpMaxCommandLine, 'z'),
       "500 ", true},
  };
  for (const Row& r : rows) {
    ftp_client::FtpClient c;
    ASSERT_NO_FATAL_FAILURE(login(c));
    // The bytes are written straight to the control socket, so embedded NUL and CR bytes reach the
    // server unaltered.
    ASSERT_TRUE(vctl::sendAll(c.reader.fd, r.bytes)) << r.name;
    std::string reply = ftp_client::ftpReply(c);
    EXPECT_EQ(reply.compare(0, strlen(r.reply), r.reply), 0) << r.name << ": " << reply;
    if (r.closes) {
      std::string more;
      // readLine must return -1 within 10000 ms, meaning the server closed the connection;
      // anything it did read is printed.
      EXPECT_EQ(vctl::readLine(c.reader, &more, -1, 10000), -1)
          << r.name << ": the session ends; got " << more;
    } else {
      // A NOOP answered with 200 shows the refused line did not end the session.
      EXPECT_EQ(ftp_client::ftpCommand(c, "NOOP").substr(0, 3), "200")
          << r.name << ": the session goes on";
    }
  }
  // No row may leave a stored file, including the STOR rows.
  EXPECT_EQ(sim.control("files").lines.size(), 0u) << "nothing stored";
}

// Each row is a separate upload in its own session, checked by reply code and, when storedAs is
// set, by the exact bytes stored. The CR LF, 0x01 and 0xff in the data show the bytes are kept as
// sent.
TEST_F(Ftp, StationStyleUploads) {
  struct Row {
    const char* folder;
    const char* name;
    const char* code;
    const char* storedAs;  // nullptr: nothing stored
  };
  // Absolute names are resolved on their own, so "/home/user/abs.vyr1" sent from /update lands in
  // home/user. "/etc/passwd" and a subfolder name are refused with 550, while "../escape" gets
  // 553.
  const Row rows[] = {
      {"/update", "vovede5084_axis8.hex", "226", "update/vovede5084_axis8.hex"},
      {"/update", "gatefab_5040.hex", "226", "update/gatefab_5040.hex"},
      {"/home/user", "5084_310_test.vyr1", "226", "home/user/5084_310_test.vyr1"},
      {"/home/user/", "home_all.vyr1", "226", "home/user/home_all.vyr1"},
      {"/etc", "passwd", "550", nullptr},
      {"/update/..", "x", "550", nullptr},
      {"/home", "x.vyr1", "550", nullptr},
      {"/update", "../escape", "553", nullptr},
      {"/update", "/etc/passwd", "550", nullptr},
      {"/update", "/home/user/abs.vyr1", "226", "home/user/abs.vyr1"},
      {"/update", "sub/x.hex", "550", nullptr},
  };
  for (const Row& r : rows) {
    std::string data = std::string("data for ") + r.name + "\r\n\x01\xff";
    std::string reply = ftp_client::ftpUpload(port, r.folder, r.name, data);
    EXPECT_EQ(reply.substr(0, 3), r.code) << r.folder << " " << r.name << ": " << reply;
    if (r.storedAs) {
      EXPECT_EQ(stored(r.storedAs), data) << r.storedAs;
    }
  }
  // Five rows set storedAs, so exactly five files and five "ftp stored" events are expected, and
  // no file may keep a ".part" name.
  vctl::ControlReply files = sim.control("files");
  EXPECT_EQ(files.lines.size(), 5u);
  for (const std::string& f : files.lines) EXPECT_EQ(f.find(".part"), std::string::npos) << f;
  vctl::ControlReply events = sim.control("events");
  int storedEvents = 0;
  for (const std::string& e : events.lines)
    storedEvents += e.find("ftp stored") != std::string::npos;
  EXPECT_EQ(storedEvents, 5);
}

// Before login, PWD gets 530 and PASS without USER gets 503. USER tech with PASS x is then
// accepted.
TEST_F(Ftp, SessionCommands) {
  ftp_client::FtpClient c;
  std::string greeting;
  ASSERT_TRUE(ftp_client::ftpConnect(c, port, &greeting));
  EXPECT_EQ(ftp_client::ftpCommand(c, "PWD").substr(0, 3), "530");
  EXPECT_EQ(ftp_client::ftpCommand(c, "PASS x").substr(0, 3), "503");
  EXPECT_EQ(ftp_client::ftpCommand(c, "USER tech").substr(0, 3), "331");
  EXPECT_EQ(ftp_client::ftpCommand(c, "PASS x").substr(0, 3), "230");
  struct Row {
    const char* command;
    const char* reply;
  };
  // The rows run in order on one session, so each PWD reflects the CWD or CDUP before it:
  // /home/user, then /home, then back to /home/user through the relative "CWD user". STOR before
  // any PASV gets 425, and PORT and EPRT are refused with 502.
  const Row rows[] = {
      {"SYST", "215 UNIX"},
      {"FEAT", "211 End"},
      {"NOOP", "200"},
      {"PWD", "257 \"/\""},
      {"CWD /home/user", "250"},
      {"PWD", "257 \"/home/user\""},
      {"CDUP", "250"},
      {"PWD", "257 \"/home\""},
      {"CWD user", "250"},
      {"TYPE I", "200"},
      {"TYPE E", "504"},
      {"MODE S", "200"},
      {"PORT 127,0,0,1,4,1", "502"},
      {"EPRT |1|127.0.0.1|1025|", "502"},
      {"STOR nothing.txt", "425"},
      {"RETR x", "550"},
      {"MKD new", "550"},
      {"XYZZY", "502"},
  };
  for (const Row& r : rows) {
    std::string reply = ftp_client::ftpCommand(c, r.command);
    EXPECT_EQ(reply.compare(0, strlen(r.reply), r.reply), 0) << r.command << ": " << reply;
  }
  // The upload goes to home/user because the rows above left the session there.
  ASSERT_EQ(ftp_client::ftpCommand(c, "TYPE A").substr(0, 3), "200");
  EXPECT_EQ(ftp_client::ftpStore(c, "ascii.vyr1", "a\r\nb\r\n").substr(0, 3), "226");
  EXPECT_EQ(stored("home/user/ascii.vyr1"), "a\nb\n") << "ASCII type stores plain line feeds";
  EXPECT_EQ(ftp_client::ftpCommand(c, "QUIT").substr(0, 3), "221");
}

// Both setups make the server refuse at the greeting with 421 instead of 220, and the greeting
// text names the reason.
TEST_F(Ftp, RefusedInBootMonitorAndByFault) {
  struct Row {
    const char* setup;
    const char* text;
  };
  const Row rows[] = {
      {"mode pmon", "boot monitor"},
      {"fault ftp refuse", "fault 'ftp refuse'"},
  };
  for (const Row& r : rows) {
    // The reset comes first so the previous row's mode or fault does not carry over.
    ASSERT_TRUE(sim.control("reset").ok);
    ASSERT_TRUE(sim.control(r.setup).ok);
    ftp_client::FtpClient c;
    std::string greeting;
    ASSERT_TRUE(ftp_client::ftpConnect(c, port, &greeting));
    EXPECT_EQ(greeting.substr(0, 3), "421") << r.setup;
    EXPECT_NE(greeting.find(r.text), std::string::npos) << greeting;
  }
}

// curl serves as a second, independent client. Because the URL ends in "/", curl appends the local
// file's name, and the refused /etc/ upload must make curl exit non-zero.
TEST_F(Ftp, CurlUploadsIntoBothFolders) {
  if (access("/usr/bin/curl", X_OK) != 0) GTEST_SKIP() << "curl is not installed";
  std::string local = sim.tempDir + "/vovede5004.hex";
  test_files::writeFile(local, "S00600004844521B\n");
  for (const char* folder : {"update", "home/user"}) {
    // The 30000 ms limit given to runProgram is above curl's own --max-time of 20 s, so curl
    // normally ends first.
    child_programs::RunResult r =
        child_programs::runProgram({"/usr/bin/curl", "-sS", "--max-time", "20", "-T", local,
                                    "ftp://127.0.0.1:" + std::to_string(port) + "/" + folder + "/"},
                                   30000);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(stored(std::string(folder) + "/vovede5004.hex"), "S00600004844521B\n") << folder;
  }
  child_programs::RunResult refused =
      child_programs::runProgram({"/usr/bin/curl", "-sS", "--max-time", "20", "-T", local,
                                  "ftp://127.0.0.1:" + std::to_string(port) + "/etc/"},
                                 30000);
  EXPECT_NE(refused.exitCode, 0);
}

}  // namespace
