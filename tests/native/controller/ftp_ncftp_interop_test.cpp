// The FTP server against a client that is not ours: Debian's ncftpput
// (package ncftp), run as the station would run its own upload tool.
// Uploads into /update and /home/user arrive byte for byte; folders the
// controller refuses, and a controller still in its boot monitor, give
// ncftpput's failure exits and store nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include "control_client.h"
#include "sim_launcher.h"
#include "child_programs.h"
#include "expect/srecord.h"
#include "test_files.h"

namespace {

const char kNcftpput[] = "/usr/bin/ncftpput";

// Bytes that a text-mode transfer would change: CR LF, lone CR and LF,
// NUL and high bytes, over several data buffers.
std::string binaryContent(size_t size) {
  std::string bytes;
  for (size_t i = 0; i < size; ++i) bytes += static_cast<char>((i * 131 + i / 7) % 256);
  return bytes + "\r\n\r\n\n\r";
}

struct NcftpInterop : ::testing::Test {
  vctl::SimProcess sim{child_programs::simOptions(true)};
  std::string home;

  void SetUp() override {
    if (access(kNcftpput, X_OK) != 0)
      GTEST_SKIP()
          << "ncftpput is not installed (Debian package ncftp); install it to run this test";
    ASSERT_TRUE(sim.running()) << sim.error();
    home = sim.tempDir + "/home";  // ncftpput keeps its preferences under $HOME/.ncftp
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0) << home;
  }
  // ncftpput -P PORT 127.0.0.1 FOLDER FILE, anonymous and binary by
  // default; no redial, so a refused connection fails at once.
  child_programs::RunResult ncftpput(const std::string& folder, const std::string& localFile) {
    return child_programs::runProgram(
        {"/usr/bin/env", "HOME=" + home, kNcftpput, "-r", "0", "-t", "20", "-P",
         std::to_string(sim.info().ftpPort), "127.0.0.1", folder, localFile},
        60000);
  }
  std::string stored(const std::string& rel) {
    return test_files::readFile(sim.info().root + "/" + rel);
  }
};

TEST_F(NcftpInterop, UploadsArriveByteForByte) {
  struct Row {
    const char* folder;
    const char* name;
    std::string content;
    const char* storedAs;
  };
  const Row rows[] = {
      {"/update", "vovede5084_axis8.hex", srecord::sampleImage("vovede 5084", 0x80030000, 4000),
       "update/vovede5084_axis8.hex"},
      {"/home/user", "5084_310_test.vyr1", "md1,1wc100,2wc200\nmc1\n",
       "home/user/5084_310_test.vyr1"},
      {"/update", "gatefab_5040.bin", binaryContent(300000), "update/gatefab_5040.bin"},
      {"/home/user/", "empty.vyr1", "", "home/user/empty.vyr1"},
  };
  for (const Row& r : rows) {
    std::string local = sim.tempDir + "/" + r.name;
    test_files::writeFile(local, r.content);
    child_programs::RunResult run = ncftpput(r.folder, local);
    EXPECT_EQ(run.exitCode, 0) << r.folder << " " << r.name << ": " << run.output;
    std::string arrived = stored(r.storedAs);
    EXPECT_EQ(arrived.size(), r.content.size()) << r.storedAs;
    EXPECT_TRUE(arrived == r.content) << r.storedAs << " differs from what was sent";
  }
  EXPECT_EQ(sim.control("files").lines.size(), 4u);
}

struct RefusalRow {
  const char* name;
  const char* setup;  // control request before the upload
  const char* folder;
  int exitCode;  // ncftpput's: 1 no connection, 3 transfer failed, 5 folder not entered
};
void PrintTo(const RefusalRow& row, std::ostream* out) { *out << row.name; }

const RefusalRow kRefusals[] = {
    {"OtherFolder", "mode firmware", "/etc", 5},
    {"FolderMissingUnderUpdate", "mode firmware", "/update/sub", 5},
    {"ParentEscape", "mode firmware", "/update/../etc", 5},
    {"FolderWithoutUploads", "mode firmware", "/home", 3},
    {"ParentOfUpdateIsTheTop", "mode firmware", "/update/..", 3},
    {"BootMonitorRunning", "mode pmon", "/update", 1},
    {"FaultFtpRefuse", "fault ftp refuse", "/update", 1},
};

struct NcftpRefusal : NcftpInterop, ::testing::WithParamInterface<RefusalRow> {};

TEST_P(NcftpRefusal, FailsAndStoresNothing) {
  const RefusalRow& row = GetParam();
  ASSERT_TRUE(sim.control(row.setup).ok) << row.setup;
  std::string local = sim.tempDir + "/vovede5084.cfg";
  test_files::writeFile(local, "[config]\nmodel=5084\n");
  child_programs::RunResult run = ncftpput(row.folder, local);
  EXPECT_EQ(run.exitCode, row.exitCode) << run.output;
  EXPECT_TRUE(sim.control("files").lines.empty()) << "nothing may be stored";
}

INSTANTIATE_TEST_SUITE_P(Debian, NcftpRefusal, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalRow>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
