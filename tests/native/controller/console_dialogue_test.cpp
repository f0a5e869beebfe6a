// The console dialogue in-process: boot monitor and firmware answers as
// tables, line-end handling, and the state the commands leave behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "boot_monitor.h"
#include "byte_escape.h"
#include "console_dialogue.h"
#include "controller.h"
#include "expect/srecord.h"
#include "test_files.h"

namespace {

// Each test gets a fresh controller whose root is its own temporary directory holding the
// /home/user and /update folders, with TFTP port 6969 and the power-on state; TearDown deletes the
// whole tree.
struct Dialogue : ::testing::Test {
  vctl::Controller ctl;
  std::string root;

  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable array and not a
    // string literal; root then holds the created path.
    char pattern[] = "/tmp/vctl-dialogue-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    std::filesystem::create_directories(root + "/home/user");
    std::filesystem::create_directories(root + "/update");
    ctl.root = root;
    ctl.tftpPort = 6969;
    vctl::resetToPowerOn(ctl);
  }
  void TearDown() override { std::filesystem::remove_all(root); }

  // Feeds the bytes to the console under ctl.mu and returns what the console wrote back; the tests
  // read ctl.state afterwards without the lock.
  std::string type(const std::string& bytes) {
    std::lock_guard<std::mutex> lock(ctl.mu);
    return vctl::feedConsole(ctl, bytes);
  }
  // Switches to firmware 4.2.1, the version the "ve" row of FirmwareAnswers expects.
  void toFirmware() {
    std::lock_guard<std::mutex> lock(ctl.mu);
    vctl::enterFirmware(ctl, "4.2.1");
  }
};

struct AnswerRow {
  const char* input;
  // Matched as a substring of the whole answer, so a row may check only the part it is about.
  const char* expected;  // must appear in the answer
};

// Every row starts from an empty state and console, so no row sees another's effects; this is why
// a load row must set the hostport itself, and why the two identical copy rows can check two parts
// of one answer.
void expectAnswers(Dialogue& d, bool firmware, const std::vector<AnswerRow>& rows) {
  for (const AnswerRow& row : rows) {
    d.ctl.state = vctl::ControllerState{};
    d.ctl.console = vctl::ConsoleSession{};
    if (firmware) d.toFirmware();
    std::string out = d.type(row.input);
    // escapeBytes makes control bytes such as backspace and DEL readable in the failure message.
    EXPECT_NE(out.find(row.expected), std::string::npos)
        << "input: " << vctl::escapeBytes(row.input) << "\nanswer: " << out;
  }
}

// A backspace is echoed as BS, blank, BS, and erases the character from the line, so "sey\bt" runs
// as "set"; two DELs after "sexy" leave "se". Sizes are hex: copy size 300000 is 3145728 bytes,
// and fill 81000000-8100ffff covers 10000 bytes. A fill value of 100 does not fit one byte and
// gets the usage line.
TEST_F(Dialogue, BootMonitorAnswers) {
  expectAnswers(
      *this, false,
      {
          {"set hostport ethernet\n",
           "set hostport ethernet\r\nhostport set to ethernet\r\nPMON> "},
          {"set hostport wifi\n", "error: hostport must be ethernet"},
          {"load 1000000\n", "error: hostport is tty0"},
          {"set hostport ethernet\nload 1000000\n",
           "Waiting for an S-record image by TFTP on 127.0.0.1 port 6969"},
          {"set hostport ethernet\nload zz\n", "usage: load [offset]"},
          {"copy 81030000 80030000 300000\n",
           "Copied 300000 (3145728) bytes from 81030000 to 80030000"},
          {"copy 81030000 80030000 300000\n", "warning: nothing was loaded at 81030000"},
          {"copy 81030000 b0000000 300000\n", "use copy -f to program flash"},
          {"copy -f 81030000 80030000 10\n", "is RAM; use copy without -f"},
          {"copy 1 2\n", "usage: copy [-f] src dst size"},
          {"copy 10000000 80030000 10\n", "is not inside RAM"},
          {"fill 81000000 8100ffff ff\r",
           "Filled 81000000-8100ffff (10000 bytes) with ff\r\nPMON> "},
          {"fill b0000000 b00000ff ff\n", "fill works on RAM only"},
          {"fill 81000000 8100ffff 100\n", "usage: fill"},
          {"g 80030000\n", "error: no firmware at 80030000"},
          {"g\n", "usage: g address"},
          {"frobnicate now\n", "error: unknown command 'frobnicate'; type 'help'"},
          {"ve\n", "error: unknown command 've'"},
          {"\n", "\r\nPMON> "},
          {"help\n", "copy [-f] src dst size"},
          {"sey\bt hostport ethernet\n", "sey\b \bt hostport ethernet\r\nhostport set to ethernet"},
          {"sexy\x7f\x7ft hostport ethernet\n", "hostport set to ethernet"},
      });
}

// Commands on one line are separated by commas, so "3wc32768,3SO50" first writes 32768 to channel
// 3 and then steps it by 50, giving pot 32818. Axes run 1 to 12 and channels 1 to 8.
TEST_F(Dialogue, FirmwareAnswers) {
  expectAnswers(
      *this, true,
      {
          {"ve\r", "ve\r\nVYR-ETH RTEMS firmware version 4.2.1\r\nVYR> "},
          {"3nd-5\r", "axis 3 offset -5"},
          {"12nd0\r", "axis 12 offset 0"},
          {"13nd1\r", "axis must be 1 to 12"},
          {"nd5\r", "write an axis (1-12) in front"},
          {"0nd5\r", "only 0nd0 is allowed"},
          {"3SO10\r", "write-protected; send 3wc32768 first"},
          {"3wc32768,3SO50\r", "channel 3 pot 32818"},
          {"9SO1\r", "channel must be 1 to 8"},
          {"1wc70000\r", "value must be 0 to 65535"},
          {"wc5\r", "write a channel (1-8) in front"},
          {"gt100\r", "no macro 100 is defined"},
          {"jr-4\r", "jr jumps inside a macro only"},
          {"ec\"missing.vyr1\"\r", "no file missing.vyr1 in /home/user; upload it by FTP first"},
          {"ec\"../x\"\r", "give a macro file name in quotes"},
          {"mc150,mc250,mc350,mc450\r", "macro 450 started"},
          {"zz1\r", "error: zz1: unknown command 'zz'"},
          {"1nd\r", "error: 1nd:"},
          {"md100,1wc5x\r", "macro 100 not defined"},
      });
}

// The first ve answers and zz fails; the ve after the error must not run, so the version appears
// once.
TEST_F(Dialogue, ErrorStopsTheRestOfTheLine) {
  toFirmware();
  std::string out = type("ve,zz,ve\r");
  EXPECT_EQ(test_files::countOf(out, "firmware version"), 1) << out;
  EXPECT_EQ(test_files::countOf(out, "error: zz"), 1) << out;
}

// CR LF and LF CR are each one line end, but CR CR is two, the second ending an empty line that
// prints its own prompt.
TEST_F(Dialogue, LineEndsCountOnce) {
  struct Row {
    const char* name;
    const char* input;
    int versions;
    int prompts;
  };
  const Row rows[] = {
      {"CR", "ve\r", 1, 1},          {"LF", "ve\n", 1, 1},
      {"CR LF", "ve\r\n", 1, 1},     {"LF CR", "ve\n\r", 1, 1},
      {"CR CR", "ve\r\r", 1, 2},     {"two lines CR LF", "ve\r\nve\r\n", 2, 2},
      {"empty LF LF", "\n\n", 0, 2},
  };
  for (const Row& r : rows) {
    ctl.console = vctl::ConsoleSession{};
    toFirmware();
    std::string out = type(r.input);
    EXPECT_EQ(test_files::countOf(out, "firmware version"), r.versions) << r.name;
    EXPECT_EQ(test_files::countOf(out, "VYR> "), r.prompts) << r.name;
  }
  // A pair split over two reads is still one line end.
  ctl.console = vctl::ConsoleSession{};
  std::string out = type("ve\r");
  out += type("\n");
  EXPECT_EQ(test_files::countOf(out, "VYR> "), 1);
}

// Each macro n00 sets channel n to 16384, waits, sets 49152, waits, and jumps back four commands,
// so it loops; starting it with gt on axis n reports the DAC pattern, and "wc,et" stops all eight.
TEST_F(Dialogue, DacPatternStartsAndStops) {
  toFirmware();
  for (int n = 1; n <= 8; ++n) {
    std::string a = std::to_string(n);
    type("md" + a + "00," + a + "wc16384,wa10," + a + "wc49152,wa10,jr-4\r");
  }
  for (int n = 1; n <= 8; ++n) {
    std::string a = std::to_string(n);
    EXPECT_NE(type(a + "mn,gt" + a + "00,ar" + a + "01\r")
                  .find("running (DAC pattern on axis " + a + ")"),
              std::string::npos);
  }
  EXPECT_EQ(ctl.state.patternAxes, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(ctl.state.macros.size(), 8u);
  EXPECT_NE(type("wc,et\r").find("all tasks stopped"), std::string::npos);
  EXPECT_TRUE(ctl.state.patternAxes.empty());
}

// The values show nd adding to an axis offset and nd0 clearing it: axis 3 goes 10 then 5, axis 2
// goes 7, 0, -1. Only 0nd0 copies them to storedOffsets, and it resets the controller into the
// boot monitor, so the answer ends in "PMON> " with no firmware prompt.
TEST_F(Dialogue, OffsetsStoreAndReset) {
  toFirmware();
  type("3nd10\r3nd-5\r12nd1\r2nd7\r2nd0\r2nd-1\r");
  EXPECT_EQ(ctl.state.offsets[3], 5);
  EXPECT_EQ(ctl.state.offsets[12], 1);
  EXPECT_EQ(ctl.state.offsets[2], -1);
  EXPECT_EQ(ctl.state.storedOffsets[3], 0);
  std::string out = type("0nd0\r");
  EXPECT_NE(out.find("Offsets stored in flash: 1:0 2:-1 3:5"), std::string::npos) << out;
  EXPECT_NE(out.find("Resetting controller"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 6), "PMON> ");
  EXPECT_EQ(out.find("VYR> "), std::string::npos);
  EXPECT_EQ(ctl.state.mode, vctl::Mode::BootMonitor);
  EXPECT_EQ(ctl.state.storedOffsets[3], 5);
  EXPECT_EQ(ctl.state.resets, 1);
}

// Worked steps: channel 3 goes 32768 +50 -10 +1 = 32809; channel 8 goes 65530 +50 and clamps at
// 65535; channel 1 goes 5 -50 and clamps at 0. Protection returns only when a bare wc follows a
// 0SO0 request.
TEST_F(Dialogue, PotsStepClampAndWriteProtect) {
  toFirmware();
  EXPECT_TRUE(ctl.state.potsWriteProtected);
  type("1wc32768,2wc32768,3wc32768,4wc32768\r5wc32768,6wc32768,7wc32768,8wc32768\r");
  EXPECT_FALSE(ctl.state.potsWriteProtected);
  type("3SO50\r3SO-10\r3SO1\r8wc65530\r8SO50\r1wc5\r1SO-50\r");
  EXPECT_EQ(ctl.state.pots[3], 32809);
  EXPECT_EQ(ctl.state.pots[8], 65535);
  EXPECT_EQ(ctl.state.pots[1], 0);
  type("wc\r");
  EXPECT_FALSE(ctl.state.potsWriteProtected) << "a bare wc alone does not protect";
  EXPECT_NE(type("0SO0\r").find("write protect requested"), std::string::npos);
  EXPECT_NE(type("wc\r").find("E2POTs write-protected"), std::string::npos);
  EXPECT_TRUE(ctl.state.potsWriteProtected);
}

// The two lines of the file give the "(2 lines)" count; the mc calls are recorded in the order
// typed.
TEST_F(Dialogue, MacroFileAndMacroCalls) {
  test_files::writeFile(root + "/home/user/5084_310_test.vyr1", "line1\nline2\n");
  toFirmware();
  EXPECT_NE(
      type("ec\"5084_310_test.vyr1\"\r").find("Running macro file 5084_310_test.vyr1 (2 lines)"),
      std::string::npos);
  type("mc150,mc250,mc350,mc450\r");
  EXPECT_EQ(ctl.state.macroFilesRun, std::vector<std::string>{"5084_310_test.vyr1"});
  EXPECT_EQ(ctl.state.mcCommands, (std::vector<std::string>{"mc150", "mc250", "mc350", "mc450"}));
}

// The load offset 1000000 moves the image: its entry address 80030000 plus 1000000 gives RAM
// address 81030000. The image is handed in under the lock as the console is, copying it to
// 80030000 and running it there brings up the version named in the image, 4.3.0, in place of
// 4.2.1.
TEST_F(Dialogue, FirmwareImageLoadCopyAndRun) {
  type("set hostport ethernet\nload 1000000\n");
  ASSERT_TRUE(ctl.state.loadWaiting);
  std::string report;
  {
    std::lock_guard<std::mutex> lock(ctl.mu);
    report = vctl::imageReceived(ctl, "rtems-vovede.hex",
                                 srecord::sampleImage("rtems 4.3.0", 0x80030000, 256));
  }
  EXPECT_NE(report.find("Loaded rtems-vovede.hex (firmware image): 256 data bytes in 18 records"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("now in RAM at 81030000"), std::string::npos) << report;
  EXPECT_NE(report.find("entry address 80030000"), std::string::npos) << report;
  EXPECT_FALSE(ctl.state.loadWaiting);
  EXPECT_NE(
      type("copy 81030000 80030000 300000\n").find("source holds: firmware image rtems-vovede.hex"),
      std::string::npos);
  std::string boot = type("g 80030000\n");
  EXPECT_NE(boot.find("RTEMS VYR-ETH firmware 4.3.0 running"), std::string::npos) << boot;
  EXPECT_EQ(ctl.state.mode, vctl::Mode::Firmware);
  EXPECT_NE(type("ve\n").find("version 4.3.0"), std::string::npos);
}

// The image made from "gatefab" is taken as FPGA content: copy -f to b0400000 programs FPGA flash
// with no warning, copying it to b0000000 warns, and g refuses to run it, leaving the boot monitor
// in charge.
TEST_F(Dialogue, FpgaImageToFlashAndNotRunnable) {
  type("set hostport ethernet\nload 1000000\n");
  {
    std::lock_guard<std::mutex> lock(ctl.mu);
    vctl::imageReceived(ctl, "gatefab-vovede.hex", srecord::sampleImage("gatefab", 0x80030000, 64));
  }
  EXPECT_EQ(ctl.state.lastImage.kind, vctl::ContentKind::Fpga);
  std::string out = type("copy -f 81030000 b0400000 300000\n");
  EXPECT_NE(out.find("Programming FPGA flash: 300000 (3145728) bytes from 81030000 to b0400000"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("warning: this is a firmware image"), std::string::npos);
  EXPECT_NE(type("copy -f 81030000 b0000000 300000\n").find("warning: this is an FPGA image"),
            std::string::npos);
  EXPECT_NE(type("g 81030000\n").find("holds the FPGA image gatefab-vovede.hex"),
            std::string::npos);
  EXPECT_EQ(ctl.state.mode, vctl::Mode::BootMonitor);
}

TEST_F(Dialogue, BadImageLoadsNothing) {
  type("set hostport ethernet\nload 1000000\n");
  std::string image = srecord::sampleImage("x", 0x80030000, 64);
  // Flips the lowest bit of the fifth byte of the second line, so that line fails its checksum and
  // none of the image reaches RAM.
  image[image.find('\n') + 5] ^= 1;  // corrupt line 2
  std::string report;
  {
    std::lock_guard<std::mutex> lock(ctl.mu);
    report = vctl::imageReceived(ctl, "rtems-vovede.hex", image);
  }
  EXPECT_NE(report.find("Load failed: rtems-vovede.hex line 2: checksum"), std::string::npos)
      << report;
  EXPECT_FALSE(ctl.state.lastImage.good);
  EXPECT_EQ(vctl::regionAt(ctl.state, 0x81030000u), nullptr);
  EXPECT_NE(type("g 81030000\n").find("no firmware"), std::string::npos);
}

// RAM is filled with ff first, so copying 800 bytes of it to b03f0000 leaves a Fill region with
// value ff there, reported as the factory default.
TEST_F(Dialogue, FlashConfigResetToFactoryDefault) {
  type("fill 81000000 8100ffff ff\r");
  std::string out = type("copy -f 81000000 b03f0000 800\r");
  EXPECT_NE(out.find("Config flash reset to factory default"), std::string::npos) << out;
  const vctl::MemoryRegion* r = vctl::regionAt(ctl.state, 0xb03f0000u);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->content.kind, vctl::ContentKind::Fill);
  EXPECT_EQ(r->content.fillValue, 0xffu);
}

// A typed line cancels a waiting load and is still run as a command; Ctrl-C (byte 3) cancels it
// too, echoing ^C and a fresh prompt.
TEST_F(Dialogue, TypedLineOrCtrlCEndsTheLoadWait) {
  type("set hostport ethernet\nload 1000000\n");
  std::string out = type("ve\n");
  EXPECT_NE(out.find("load cancelled: no image arrived"), std::string::npos);
  EXPECT_NE(out.find("unknown command 've'"), std::string::npos) << "the typed line still runs";
  type("load 1000000\n");
  ASSERT_TRUE(ctl.state.loadWaiting);
  EXPECT_NE(type("\x03").find("^C\r\nPMON> "), std::string::npos);
  EXPECT_FALSE(ctl.state.loadWaiting);
}

TEST_F(Dialogue, SilentConsoleAnswersNothing) {
  // With this fault set the console writes nothing back, not even the echo or a prompt.
  ctl.faults.consoleSilent = true;
  EXPECT_EQ(type("help\n"), "");
}

}  // namespace
