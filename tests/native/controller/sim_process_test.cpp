// vyr-eth-sim as a child process: the console dialogue through the real
// pty, the byte log with its timestamps, line settings, output flood, the
// symlink, command-line errors and the control interface.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "control_client.h"
#include "sim_launcher.h"
#include "child_programs.h"
#include "expect/srecord.h"
#include "pty_port.h"
#include "tftp_client.h"

namespace {

using pty_port::readUntil;

// The test drives the console through the pty as the station would: boot monitor, image load by
// TFTP, copy and jump into firmware, then a reset back to the monitor.
TEST(SimConsole, BootMonitorToFirmwareAndBack) {
  vctl::SimProcess sim;
  ASSERT_TRUE(sim.running()) << sim.error();
  pty_port::PtyPort pty;
  ASSERT_TRUE(pty_port::openPty(pty, sim.info().pty));
  std::string sent;
  // Each send appends to sent, then looks for expect only in output that arrived after the write,
  // so text from an earlier step cannot satisfy it.
  auto send = [&](const std::string& bytes, const std::string& expect) {
    sent += bytes;
    size_t from = pty.received.size();
    ASSERT_TRUE(pty_port::writePty(pty, bytes));
    ASSERT_NE(readUntil(pty, expect, 5000, from), std::string::npos)
        << "after " << bytes << " expected " << expect << "\ngot: " << pty.received.substr(from);
  };
  send("set hostport ethernet\n", "hostport set to ethernet\r\nPMON> ");
  send("load 1000000\n", "Waiting for an S-record image by TFTP");
  // A 1000-byte S-record image for address 0x80030000 goes by TFTP while the monitor waits, and
  // the console then reports the record count.
  tftp_client::TftpPutResult put =
      tftp_client::tftpPut(static_cast<uint16_t>(sim.info().tftpPort), "rtems-vovede.hex",
                           srecord::sampleImage("rtems-vovede 4.3.0", 0x80030000, 1000));
  ASSERT_TRUE(put.ok) << put.error;
  ASSERT_NE(
      readUntil(pty, "Loaded rtems-vovede.hex (firmware image): 1000 data bytes in 65 records"),
      std::string::npos)
      << pty.received;
  // The length is hex: 0x300000 = 3145728 bytes, as the expected reply shows.
  send("copy 81030000 80030000 300000\n",
       "Copied 300000 (3145728) bytes from 81030000 to 80030000");
  send("g 80030000\n", "firmware 4.3.0 running");
  send("ve\n", "VYR-ETH RTEMS firmware version 4.3.0\r\nVYR> ");
  EXPECT_EQ(sim.control("get mode").status, "firmware");
  // "0nd0" ends in CR alone, unlike the LF lines before it, and the console answers by resetting.
  send("0nd0\r", "Resetting controller...");
  // The search starts at the "Resetting" text, so the PMON prompt seen earlier in the dialogue
  // does not count.
  ASSERT_NE(readUntil(pty, "PMON> ", 5000, pty.received.rfind("Resetting")), std::string::npos);
  EXPECT_EQ(sim.control("get mode").status, "pmon");
  // "bogus" ends in CR LF, so sent now holds all three kinds of line end.
  send("bogus\r\n", "error: unknown command 'bogus'");
  // The log holds exactly the bytes the station sent.
  vctl::ControlReply rx = sim.control("rx");
  ASSERT_TRUE(rx.ok);
  // consoleBytes joins the logged chunks back into one string, which must equal every byte
  // written, in order.
  EXPECT_EQ(vctl::consoleBytes(vctl::parseConsoleLog(rx.lines)), sent);
  EXPECT_TRUE(sim.control("rx clear").ok);
  EXPECT_TRUE(sim.control("rx").lines.empty());
}

// Two lines written 300 ms apart must be logged as two chunks whose millisecond stamps differ by
// about that pause.
TEST(SimConsole, ByteLogTimesShowThePauseBetweenLines) {
  vctl::SimProcess sim(child_programs::simOptions(true));
  ASSERT_TRUE(sim.running()) << sim.error();
  pty_port::PtyPort pty;
  ASSERT_TRUE(pty_port::openPty(pty, sim.info().pty));
  ASSERT_TRUE(pty_port::writePty(pty, "1wc32768\r"));
  ASSERT_NE(readUntil(pty, "channel 1 set to 32768"), std::string::npos);
  // The sleep starts only after the first reply, so the writes are at least 300 ms apart.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(pty_port::writePty(pty, "2wc32768\r"));
  ASSERT_NE(readUntil(pty, "channel 2 set to 32768"), std::string::npos);
  auto chunks = vctl::parseConsoleLog(sim.control("rx").lines);
  ASSERT_EQ(chunks.size(), 2u);
  long long gap = chunks[1].ms - chunks[0].ms;
  EXPECT_GE(gap, 290);   // the pause, less a little clock rounding
  EXPECT_LT(gap, 3000);  // and not some unrelated delay
  EXPECT_EQ(chunks[0].bytes, "1wc32768\r");
}

TEST(SimConsole, LineSettingsFollowTheStationsTermios) {
  vctl::SimProcess sim;
  ASSERT_TRUE(sim.running()) << sim.error();
  // Before the station sets anything, the line reads 38400 baud, 8 data bits, no parity and 1 stop
  // bit.
  EXPECT_EQ(sim.control("line").status, "baud=38400 data=8 parity=none stop=1");
  pty_port::PtyPort pty;
  ASSERT_TRUE(pty_port::openPty(pty, sim.info().pty));
  // Linux ptys keep CS8 and clear PARENB whatever is set (the kernel's pty
  // driver does), so data bits and parity always read 8 and none here;
  // baud rate and stop bits come through as the station set them.
  struct Row {
    speed_t speed;
    tcflag_t size, parity, stop;
    const char* expected;
  };
  const Row rows[] = {
      {B9600, CS7, PARENB, CSTOPB, "baud=9600 data=8 parity=none stop=2"},
      {B115200, CS8, PARENB | PARODD, 0, "baud=115200 data=8 parity=none stop=1"},
      {B19200, CS8, 0, CSTOPB, "baud=19200 data=8 parity=none stop=2"},
      {B38400, CS8, 0, 0, "baud=38400 data=8 parity=none stop=1"},
  };
  for (const Row& r : rows) {
    termios t{};
    ASSERT_EQ(tcgetattr(pty.fd, &t), 0);
    // The size, parity (CMSPAR included) and stop flags are cleared first, so each row's settings
    // replace the previous row's instead of adding to them.
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    t.c_cflag |= r.size | r.parity | r.stop;
    cfsetispeed(&t, r.speed);
    cfsetospeed(&t, r.speed);
    ASSERT_EQ(tcsetattr(pty.fd, TCSANOW, &t), 0);
    // The line is read right after tcsetattr with TCSANOW, so the simulator must already report
    // the new settings.
    EXPECT_EQ(sim.control("line").status, r.expected);
  }
}

// This end's modem lines: a live console's at the start, each set by name;
// the station's lines and anything else are refused, changing nothing.
TEST(SimConsole, ModemLinesOfThisEndAreSetByName) {
  vctl::SimProcess sim;
  ASSERT_TRUE(sim.running()) << sim.error();
  // At the start, cts, dsr and dcd are up and the other lines are down.
  EXPECT_EQ(sim.control("modem").status, "dtr=0 rts=0 cts=1 dsr=1 dcd=1 ring=0");
  struct Row {
    const char* request;
    bool ok;
    const char* after;
  };
  // The rows run in order on one simulator, so each "after" carries the earlier changes. A refused
  // row must leave the previous row's state exactly.
  const Row rows[] = {
      {"modem dsr 0", true, "dtr=0 rts=0 cts=1 dsr=0 dcd=1 ring=0"},
      {"modem ring 1", true, "dtr=0 rts=0 cts=1 dsr=0 dcd=1 ring=1"},
      {"modem cts 0", true, "dtr=0 rts=0 cts=0 dsr=0 dcd=1 ring=1"},
      {"modem dcd 0", true, "dtr=0 rts=0 cts=0 dsr=0 dcd=0 ring=1"},
      {"modem dtr 1", false, "dtr=0 rts=0 cts=0 dsr=0 dcd=0 ring=1"},
      {"modem cts 2", false, "dtr=0 rts=0 cts=0 dsr=0 dcd=0 ring=1"},
      {"modem cts", false, "dtr=0 rts=0 cts=0 dsr=0 dcd=0 ring=1"},
      {"modem cts 1", true, "dtr=0 rts=0 cts=1 dsr=0 dcd=0 ring=1"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(sim.control(row.request).ok, row.ok) << row.request;
    EXPECT_EQ(sim.control("modem").status, row.after) << row.request;
  }
  const vctl::ControlReply changes = sim.control("modem changes");
  EXPECT_TRUE(changes.ok);
  // Only this end's lines were changed here, so the station's change list stays empty.
  EXPECT_TRUE(changes.lines.empty()) << "the station has set no line";
}

TEST(SimConsole, FloodAndSayReachThePty) {
  vctl::SimProcess sim(child_programs::simOptions(true));
  ASSERT_TRUE(sim.running()) << sim.error();
  pty_port::PtyPort pty;
  ASSERT_TRUE(pty_port::openPty(pty, sim.info().pty));
  // The control request spells CR, LF and BEL as escapes, and the pty must receive the real bytes.
  ASSERT_TRUE(sim.control("say hello\\r\\n\\x07").ok);
  ASSERT_NE(readUntil(pty, "hello\r\n\a"), std::string::npos);
  // Clearing received makes the flood's byte count start from zero.
  pty.received.clear();
  const uint64_t n = 200000;
  // The reader starts before the flood request, so the pty is drained while the simulator writes.
  // Its search string never occurs, so each call just gathers bytes for up to 100 ms.
  std::thread reader([&] {  // the station's side: read everything, give up after 20 s
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (pty.received.size() < n && std::chrono::steady_clock::now() < deadline)
      readUntil(pty, "\x01never", 100, pty.received.size());
  });
  vctl::ControlReply r = sim.control("flood " + std::to_string(n));
  EXPECT_TRUE(r.ok) << r.status;
  // The status must report all n = 200000 bytes.
  EXPECT_NE(r.status.find(std::to_string(n) + " bytes in"), std::string::npos);
  reader.join();
  EXPECT_EQ(pty.received.size(), n);
  // Bytes 78 and 79 are CR LF, so the flood's first line is 78 characters long.
  EXPECT_EQ(pty.received.substr(78, 2), "\r\n");
  // A non-numeric count is refused.
  EXPECT_EQ(sim.control("flood x").ok, false);
}

TEST(SimConsole, LinkLivesAsLongAsTheSimulatorAndReopenWorks) {
  // mkdtemp replaces XXXXXX with a unique name, giving a private folder for the link.
  char dir[] = "/tmp/vctl-link-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string link = std::string(dir) + "/com1";
  {
    vctl::SimProcess sim(child_programs::simOptions(true, link));
    ASSERT_TRUE(sim.running()) << sim.error();
    char target[256] = "";
    // target starts zeroed and readlink gets one byte less than its size, so the result stays
    // NUL-terminated.
    ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target), sim.info().pty);
    // Each round opens the pty again through the symlink and gets a reply, which shows reopening
    // after a close keeps working.
    for (int round = 0; round < 3; ++round) {  // the station closes and reopens the port
      pty_port::PtyPort pty;
      ASSERT_TRUE(pty_port::openPty(pty, link));
      ASSERT_TRUE(pty_port::writePty(pty, "ve\r"));
      ASSERT_NE(readUntil(pty, "firmware version"), std::string::npos) << "round " << round;
    }
    // The ready file's path is taken before stop, so the test can check afterwards that the file
    // was removed.
    std::string ready = sim.tempDir + "/ready";
    // stop must report exit code 0, after which both the link and the ready file are gone.
    EXPECT_EQ(sim.stop(), 0);
    struct stat sb {};
    EXPECT_NE(lstat(link.c_str(), &sb), 0) << "symlink removed on exit";
    EXPECT_NE(stat(ready.c_str(), &sb), 0) << "ready file removed on exit";
  }
  // The simulator removed the link on exit, so rmdir can remove the folder.
  rmdir(dir);
}

TEST(SimCommandLine, ErrorsAndHelp) {
  int busy = socket(AF_INET, SOCK_STREAM, 0);
  std::string error;
  in_addr lo{};
  vctl::parseLoopbackAddress("127.0.0.1", &lo);
  uint16_t busyPort = 0;
  vctl::closeFd(busy);
  // listenTcp with port 0 picks a free loopback port and keeps it open, so the last row's
  // simulator finds that port taken.
  busy = vctl::listenTcp(lo, 0, &busyPort, &error);
  ASSERT_GE(busy, 0) << error;
  char dir[] = "/tmp/vctl-cmd-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string root = std::string(dir) + "/root";
  struct Row {
    std::vector<std::string> args;
    int exitCode;
    const char* output;
  };
  // Argument errors exit with code 2 and a message. The failed bind exits with code 1; in that row
  // all other ports are 0.
  const Row rows[] = {
      {{"--help"}, 0, "Usage: vyr-eth-sim"},
      {{"--host", "10.1.2.3"}, 2, "not a loopback address"},
      {{"--host", "0.0.0.0"}, 2, "not a loopback address"},
      {{"--tftp-port", "70000"}, 2, "port number from 0 to 65535"},
      {{"--ftp-port"}, 2, "needs a value"},
      {{"--bogus"}, 2, "unknown option '--bogus'"},
      {{"--root", root, "--tftp-port", "0", "--ftp-port", "0", "--motion-port", "0",
        "--control-port", std::to_string(busyPort)},
       1,
       "cannot bind"},
  };
  for (const Row& r : rows) {
    // Each run is limited to 10000 ms, and both the exit code and a piece of the output are
    // checked.
    child_programs::RunResult res = child_programs::runSim(r.args, 10000);
    EXPECT_EQ(res.exitCode, r.exitCode) << r.args[0] << ": " << res.output;
    EXPECT_NE(res.output.find(r.output), std::string::npos) << r.args[0] << ": " << res.output;
  }
  // The held port is released only after every row has run.
  vctl::closeFd(busy);
  std::filesystem::remove_all(dir);
}

// Each fault is set through "fault <text>". Accepted faults must appear in the faults list with
// the same text, and refused ones must get a non-empty status.
TEST(SimControl, FaultsByNameListAndClear) {
  vctl::SimProcess sim;
  ASSERT_TRUE(sim.running()) << sim.error();
  struct Row {
    const char* fault;
    const char* listedAs;  // nullptr: refused
  };
  // The refused rows are axis 9, an unknown opto input name, refusal code 3, and an unknown fault.
  const Row rows[] = {
      {"axis 3 encoder off", "axis 3 encoder off"},
      {"axis 7 encoder offset 20", "axis 7 encoder offset 20"},
      {"axis 4 encoder stuck", "axis 4 encoder stuck"},
      {"axis 2 opto limit+ never", "axis 2 opto limit+ never"},
      {"axis 2 opto home after 2.5", "axis 2 opto home after 2.5"},
      {"axis 5 type stepper off", "axis 5 type stepper off"},
      {"axis 1 position short 20", "axis 1 position short 20"},
      {"axis 6 motion stuck", "axis 6 motion stuck"},
      {"open refuse -2", "open refuse -2"},
      {"tftp drop", "tftp drop"},
      {"ftp refuse", "ftp refuse"},
      {"console silent", "console silent"},
      {"axis 9 encoder off", nullptr},
      {"axis 1 opto elbow never", nullptr},
      {"open refuse 3", nullptr},
      {"warp drive", nullptr},
  };
  for (const Row& r : rows) {
    vctl::ControlReply reply = sim.control(std::string("fault ") + r.fault);
    EXPECT_EQ(reply.ok, r.listedAs != nullptr) << r.fault << ": " << reply.status;
    if (!reply.ok) {
      EXPECT_FALSE(reply.status.empty()) << r.fault;
    }
  }
  vctl::ControlReply listed = sim.control("faults");
  // The list's order is not fixed, so each accepted fault is searched for anywhere in it.
  for (const Row& r : rows)
    if (r.listedAs) {
      EXPECT_NE(std::find(listed.lines.begin(), listed.lines.end(), r.listedAs), listed.lines.end())
          << r.fault;
    }
  // fault clear empties the list.
  EXPECT_TRUE(sim.control("fault clear").ok);
  EXPECT_TRUE(sim.control("faults").lines.empty());
  // "all" expands into separate listed entries, 32 in total.
  EXPECT_TRUE(sim.control("fault axis all opto all never").ok);
  EXPECT_EQ(sim.control("faults").lines.size(), 32u);
}

TEST(SimControl, StateModeResetAndUnknownRequests) {
  vctl::SimProcess sim;
  ASSERT_TRUE(sim.running()) << sim.error();
  // A new simulator starts in the boot monitor, with all twelve offsets at 0 and the pots
  // write-protected.
  auto kv = vctl::keyValues(sim.control("state").lines);
  EXPECT_EQ(kv["mode"], "pmon");
  EXPECT_EQ(kv["offsets"], "0 0 0 0 0 0 0 0 0 0 0 0");
  EXPECT_EQ(kv["pots_write_protected"], "1");
  // mode firmware answers with the new mode, and get version then reads 4.2.1.
  EXPECT_EQ(sim.control("mode firmware").status, "firmware");
  EXPECT_EQ(sim.control("get version").status, "4.2.1");
  EXPECT_FALSE(sim.control("mode sleepy").ok);
  EXPECT_TRUE(sim.control("fault tftp drop").ok);
  // reset returns to pmon and drops the fault set just before, so get faults reads empty.
  EXPECT_TRUE(sim.control("reset").ok);
  EXPECT_EQ(sim.control("get mode").status, "pmon");
  EXPECT_EQ(sim.control("get faults").status, "");
  EXPECT_FALSE(sim.control("get nonsense").ok);
  vctl::ControlReply unknown = sim.control("frobnicate");
  EXPECT_FALSE(unknown.ok);
  // An unknown request fails and points to help, which answers with more than ten lines.
  EXPECT_NE(unknown.status.find("type 'help'"), std::string::npos);
  vctl::ControlReply help = sim.control("help");
  EXPECT_TRUE(help.ok);
  EXPECT_GT(help.lines.size(), 10u);
  // speed answers with the value it set, and a negative speed is refused.
  EXPECT_EQ(sim.control("speed 1000").status, "1000");
  EXPECT_FALSE(sim.control("speed -1").ok);
}

}  // namespace
