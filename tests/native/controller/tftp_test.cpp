// The TFTP server against our own small client over loopback: good and bad
// images, netascii, lost ACKs, duplicate blocks, refusals and faults.
#include <gtest/gtest.h>

#include <unistd.h>

#include "control_client.h"
#include "sim_launcher.h"
#include "child_programs.h"
#include "expect/srecord.h"
#include "pty_port.h"
#include "test_files.h"
#include "tftp_client.h"

namespace {

// Each test drives one simulator process two ways: the boot monitor's console through its
// pseudo-terminal, and its TFTP server on the port the simulator reports.
struct Tftp : ::testing::Test {
  vctl::SimProcess sim;
  pty_port::PtyPort pty;
  uint16_t port = 0;

  // An ASSERT in SetUp ends the test before its body runs if the simulator is not running or its
  // pty cannot be opened.
  void SetUp() override {
    ASSERT_TRUE(sim.running()) << sim.error();
    ASSERT_TRUE(pty_port::openPty(pty, sim.info().pty));
    port = static_cast<uint16_t>(sim.info().tftpPort);
  }
  // Puts the boot monitor into load over Ethernet and waits for its prompt, so that a put sent
  // afterwards finds the server waiting for an image. An ASSERT inside this void helper returns
  // only from the helper, so a failure is recorded but the calling test keeps running.
  void waitForLoad() {
    ASSERT_TRUE(pty_port::writePty(pty, "set hostport ethernet\nload 1000000\n"));
    ASSERT_NE(pty_port::readUntil(pty, "press Enter to cancel\r\n"), std::string::npos)
        << pty.received;
  }
  // Asks the control channel for "state" and turns its lines into a key-to-value map. A key that
  // the state does not list reads as an empty string through operator[].
  std::map<std::string, std::string> state() { return vctl::keyValues(sim.control("state").lines); }
};

// Each row loads a firmware image in a different transfer style. It then checks that the put
// succeeded, that the console reported the load, and that the state counts the image's data and
// file bytes and names it as the firmware in RAM.
TEST_F(Tftp, PutsThatLoad) {
  struct Row {
    const char* name;
    tftp_client::TftpPutOptions options;
    size_t dataBytes;
  };
  // Each options object sets only the field its row exercises and keeps the other defaults of
  // TftpPutOptions, which the first two rows use unchanged.
  tftp_client::TftpPutOptions netascii;
  netascii.mode = "netascii";
  tftp_client::TftpPutOptions lostAck;
  lostAck.ignoreFirstAckOf = 2;
  tftp_client::TftpPutOptions twice;
  twice.sendEachBlockTwice = true;
  const Row rows[] = {
      {"octet, one block", {}, 16},
      {"octet, many blocks", {}, 3000},
      {"netascii", netascii, 3000},
      {"lost ACK resent by the server", lostAck, 3000},
      {"every DATA block twice", twice, 3000},
  };
  // The rows run one after another on the same simulator, so each one starts a fresh load before
  // it puts its image.
  for (const Row& r : rows) {
    waitForLoad();
    // The row names count blocks: 16 data bytes make an image that goes in one DATA block, and
    // 3000 data bytes need many.
    std::string image = srecord::sampleImage("rtems 4.2.9", 0x80030000, r.dataBytes);
    tftp_client::TftpPutResult put =
        tftp_client::tftpPut(port, "rtems-vovede.hex", image, r.options);
    EXPECT_TRUE(put.ok) << r.name << ": " << put.error;
    // The console line is awaited before state is read, so the state reflects the finished load.
    ASSERT_NE(pty_port::readUntil(pty, "data bytes in"), std::string::npos) << r.name;
    auto st = state();
    EXPECT_EQ(st["image_good"], "1") << r.name << ": " << st["image_problem"];
    EXPECT_EQ(st["image_data_bytes"], std::to_string(r.dataBytes)) << r.name;
    EXPECT_EQ(st["image_file_bytes"], std::to_string(image.size())) << r.name;
    EXPECT_EQ(st["ram_81030000"], "firmware rtems-vovede.hex") << r.name;
    // The check applies only to options that ignore an ACK. With the first ACK of block 2 ignored,
    // the client must still see at least two ACKs for that block, the second being the one the
    // server resends.
    if (r.options.ignoreFirstAckOf >= 0) {
      EXPECT_GE(put.acksSeenForIgnored, 2) << r.name;
    }
    // The buffer is emptied between rows so that the next row's waits look only at its own console
    // output.
    pty.received.clear();
  }
}

// The client sends its write request twice. The server must answer each request with ACK 0 from
// the one port it opened for the transfer, not from the port that requests go to, because TFTP
// runs each transfer on a port of its own.
TEST_F(Tftp, RepeatedWriteRequestGetsAckZeroFromTheTransferPort) {
  waitForLoad();
  tftp_client::TftpPutOptions repeat;
  repeat.repeatRequest = true;
  std::string image = srecord::sampleImage("rtems 4.2.9", 0x80030000, 3000);
  tftp_client::TftpPutResult put = tftp_client::tftpPut(port, "rtems-vovede.hex", image, repeat);
  ASSERT_TRUE(put.ok) << put.error;
  ASSERT_GE(put.ackZeroPorts.size(), 2u) << "the repeated request was answered";
  for (uint16_t from : put.ackZeroPorts) {
    EXPECT_EQ(from, put.ackZeroPorts[0]) << "every ACK 0 from the one transfer port";
    EXPECT_NE(from, port) << "not from the request port";
  }
  ASSERT_NE(pty_port::readUntil(pty, "data bytes in"), std::string::npos) << pty.received;
  EXPECT_EQ(state()["image_data_bytes"], "3000");
}

TEST_F(Tftp, CorruptImageReportsItsLine) {
  waitForLoad();
  std::string image = srecord::sampleImage("gatefab", 0x80030000, 200);
  size_t line3 = image.find('\n', image.find('\n') + 1) + 1;
  // Toggling between '0' and '1' always changes the character, whatever it was, so the line no
  // longer matches its checksum.
  image[line3 + 12] = image[line3 + 12] == '0' ? '1' : '0';
  ASSERT_TRUE(tftp_client::tftpPut(port, "gatefab-vovede.hex", image).ok);
  ASSERT_NE(pty_port::readUntil(pty, "Load failed: gatefab-vovede.hex line 3: checksum"),
            std::string::npos)
      << pty.received;
  auto st = state();
  EXPECT_EQ(st["image_good"], "0");
  // The failed image is still classed as an FPGA image, and load_waiting 0 shows that the failure
  // ended the wait.
  EXPECT_EQ(st["image_kind"], "fpga");
  EXPECT_EQ(st["load_waiting"], "0");
  EXPECT_EQ(st["ram_81030000"], "none");
}

// There are two ways to be refused: the monitor is not in load, or it is in load but the 'tftp
// refuse' fault is set. Both must answer with TFTP error code 2 and their own error text, and both
// must print a refusal line on the console.
TEST_F(Tftp, RefusedWhenNotWaitingOrFaulted) {
  struct Row {
    const char* name;
    const char* fault;  // nullptr: none
    bool waitInLoad;
    const char* errorText;
  };
  const Row rows[] = {
      {"boot monitor not in load", nullptr, false, "not waiting for an image"},
      {"fault tftp refuse", "tftp refuse", true, "fault 'tftp refuse'"},
  };
  for (const Row& r : rows) {
    // A reset opens each row so that the previous row's fault or load does not carry over.
    ASSERT_TRUE(sim.control("reset").ok);
    if (r.fault) {
      ASSERT_TRUE(sim.control(std::string("fault ") + r.fault).ok);
    }
    // The first row skips waitForLoad, so its put arrives while nothing is waiting for an image.
    if (r.waitInLoad) waitForLoad();
    tftp_client::TftpPutResult put =
        tftp_client::tftpPut(port, "rtems-vovede.hex", srecord::sampleImage("x", 0x80030000, 16));
    EXPECT_FALSE(put.ok) << r.name;
    EXPECT_EQ(put.errorCode, 2) << r.name;
    EXPECT_NE(put.error.find(r.errorText), std::string::npos) << r.name << ": " << put.error;
    EXPECT_NE(pty_port::readUntil(pty, "TFTP: refused rtems-vovede.hex"), std::string::npos)
        << r.name;
    pty.received.clear();
  }
}

// A read request is refused before any load starts, and a write request with an unknown mode is
// refused while loading.
TEST_F(Tftp, ReadRequestsAndBadModesGetErrors) {
  // Packets are built by hand as a two-byte opcode, the file name, a zero byte, the mode and a
  // zero byte. std::string(ptr, 2) keeps the leading zero byte, at which a plain literal would
  // end.
  std::string rrq = std::string("\0\1", 2) + "rtems-vovede.hex" + std::string(1, '\0') + "octet" +
                    std::string(1, '\0');
  std::string reply = tftp_client::tftpExchange(port, rrq);
  ASSERT_GE(reply.size(), 4u);
  // Byte 1 is the low byte of the opcode, and 5 is TFTP's ERROR opcode.
  EXPECT_EQ(reply[1], 5) << "ERROR packet";
  EXPECT_NE(reply.find("only receives images"), std::string::npos);
  // The mode check runs while the monitor waits for an image, so the refusal is about the mode and
  // not about the server being idle.
  waitForLoad();
  std::string mail =
      std::string("\0\2", 2) + "x.hex" + std::string(1, '\0') + "mail" + std::string(1, '\0');
  reply = tftp_client::tftpExchange(port, mail);
  EXPECT_NE(reply.find("'mail' is not supported"), std::string::npos);
}

// The drop fault leaves the server silent, so the put can end only by the client's own time-out.
// The 700 ms limit keeps the test short.
TEST_F(Tftp, DropFaultLeavesTheClientWithoutAnswer) {
  ASSERT_TRUE(sim.control("fault tftp drop").ok);
  waitForLoad();
  tftp_client::TftpPutOptions quick;
  quick.timeoutMs = 700;
  tftp_client::TftpPutResult put = tftp_client::tftpPut(
      port, "rtems-vovede.hex", srecord::sampleImage("x", 0x80030000, 16), quick);
  EXPECT_FALSE(put.ok);
  EXPECT_EQ(put.errorCode, -1) << "no ERROR packet either";
}

// Enter typed on the console cancels the load that the prompt offers to cancel. A put sent after
// that must fail, and no image is recorded.
TEST_F(Tftp, TypedLineCancelsAndALateImageIsDiscarded) {
  waitForLoad();
  ASSERT_TRUE(pty_port::writePty(pty, "\n"));
  ASSERT_NE(pty_port::readUntil(pty, "load cancelled"), std::string::npos);
  tftp_client::TftpPutResult put =
      tftp_client::tftpPut(port, "rtems-vovede.hex", srecord::sampleImage("x", 0x80030000, 16));
  EXPECT_FALSE(put.ok);
  EXPECT_EQ(state()["image"], "");
}

// Runs the system's tftp-hpa client, when it is installed, in both binary and ascii modes. In
// ascii mode the file travels as netascii, yet the stored file byte count must still equal the
// local file's size.
TEST_F(Tftp, DebianTftpHpaClientLoadsAnImage) {
  if (access("/usr/bin/tftp", X_OK) != 0) GTEST_SKIP() << "tftp-hpa's client is not installed";
  std::string local = sim.tempDir + "/rtems-vovede.hex";
  std::string image = srecord::sampleImage("rtems 4.2.7", 0x80030000, 2000);
  test_files::writeFile(local, image);
  // Each mode starts its own load. The console buffer is emptied afterwards so that the second
  // mode's wait cannot match the first mode's line.
  for (const char* mode : {"binary", "ascii"}) {
    waitForLoad();
    child_programs::RunResult r =
        child_programs::runProgram({"/usr/bin/tftp", "-m", mode, "127.0.0.1", std::to_string(port),
                                    "-c", "put", local, "rtems-vovede.hex"},
                                   30000);
    EXPECT_EQ(r.exitCode, 0) << mode << ": " << r.output;
    ASSERT_NE(pty_port::readUntil(pty, "Loaded rtems-vovede.hex (firmware image): 2000 data bytes"),
              std::string::npos)
        << mode << ": " << pty.received;
    EXPECT_EQ(state()["image_file_bytes"], std::to_string(image.size())) << mode;
    pty.received.clear();
  }
}

}  // namespace
