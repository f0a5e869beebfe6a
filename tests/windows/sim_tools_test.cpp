// The stand-in tools tftp.exe and ncftpput.exe run as real child processes
// with the command lines the station builds, against the virtual
// controller: images into the waiting boot monitor, files into its
// sandbox, and every refusal with its exit code and nothing sent.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>
#include "expect/srecord.h"
#include "support/child_run.h"
#include "support/loopback.h"
#include "support/scratch_folder.h"
#include "support/sim_controller.h"

using child_run::ChildRun;
using child_run::runChild;
using loopback::freeTcpPort;
using scratch_folder::readWholeFile;
using scratch_folder::ScratchFolder;
using scratch_folder::windowsPath;
using sim_controller::controlRequest;
using sim_controller::controlStatus;
using sim_controller::controlValue;
using sim_controller::logHas;
using sim_controller::prepareController;
using sim_controller::SimController;
using sim_controller::simController;
using sim_controller::typeOnConsole;
using sim_controller::waitForValue;

namespace {

// Tools are found under the SIM_TOOLS_DIR folder fixed at build time, the joined path passed
// through windowsPath.
std::string toolPath(const char* tool) {
  return windowsPath(std::string(SIM_TOOLS_DIR) + "/" + tool);
}

// "\"%s\" %s put \"%s\"", as the station starts the TFTP tool.
std::string tftpCommand(const std::string& host, const std::string& localPath,
                        const std::string& option = "") {
  return "\"" + toolPath("tftp.exe") + "\" " + (option.empty() ? "" : option + " ") + host +
         " put \"" + localPath + "\"";
}

// "\"%s\" %s %s \"%s\"", as the station starts the FTP tool.
std::string ftpCommand(const std::string& host, const std::string& folder,
                       const std::string& localPath) {
  // The remote folder is passed unquoted and the local path quoted.
  return "\"" + toolPath("ncftpput.exe") + "\" " + host + " " + folder + " \"" + localPath + "\"";
}

// A firmware image of 40 records of 32 data bytes (1280 bytes, 42 records
// with the header and the end record).
std::string firmwareImage(const std::string& lineEnd) {
  // Byte values are i*7+b wrapped to char, so records differ from one another; 40 rows of 32 give
  // the 1280 data bytes the tests expect.
  std::string data;
  for (uint32_t i = 0; i < 40; ++i)
    for (int b = 0; b < 32; ++b) data += static_cast<char>(i * 7 + b);
  // The header text, the load address 0x81030000 and 32 data bytes per record go to
  // srecord::image, each line ended by lineEnd.
  return srecord::image("rtems 4.3.0", 0x81030000u, data, 32, lineEnd);
}

// Gives the size a netascii transfer is expected to store, as the controller keeps the file
// without its carriage returns in that mode.
std::string withoutCarriageReturns(std::string text) {
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}

class SimTools : public ::testing::Test {
 protected:
  // Skips every test of the fixture when no virtual controller is built; the ports go into this
  // process's environment so each child tool, inheriting it, reaches this controller's TFTP and
  // FTP servers.
  void SetUp() override {
    sim_ = simController();
    if (!sim_.present) GTEST_SKIP() << "no virtual controller (host tree not built)";
    SetEnvironmentVariableA("VYR_SIM_TFTP_PORT", std::to_string(sim_.tftpPort).c_str());
    SetEnvironmentVariableA("VYR_SIM_FTP_PORT", std::to_string(sim_.ftpPort).c_str());
  }
  // The boot monitor told to wait for an image, as the station does first.
  void bootMonitorWaits() {
    // "pmon" puts the controller in its boot monitor; each console command ends with a carriage
    // return as typed, and load_waiting must read 1 within 5000 ms before a transfer may start.
    ASSERT_TRUE(prepareController(sim_, "pmon"));
    ASSERT_TRUE(typeOnConsole("set hostport ethernet\rload 1000000\r"))
        << "COM4 error " << GetLastError();
    ASSERT_TRUE(waitForValue(sim_, "load_waiting", "1", 5000)) << "the boot monitor did not wait";
  }
  std::vector<std::string> events() { return controlRequest(sim_, "events"); }

  SimController sim_;
  ScratchFolder scratch_;
};

struct ImageRow {
  const char* name;
  const char* option;
  const char* lineEnd;
  bool fillLastBlock;  // pad with blank lines to a whole number of 512-byte blocks
  // The transfer mode the controller must name in its event log.
  const char* mode;
};
void PrintTo(const ImageRow& row, std::ostream* out) { *out << row.name; }

const ImageRow kImages[] = {
    {"NetasciiByDefault", "", "\r\n", false, "netascii"},
    {"BinaryWithOptionI", "-i", "\n", false, "octet"},
    {"WholeBlocksEndWithAnEmptyOne", "-i", "\n", true, "octet"},
};

class SimTftpImage : public SimTools, public ::testing::WithParamInterface<ImageRow> {};

TEST_P(SimTftpImage, BootMonitorLoadsTheImage) {
  const ImageRow& row = GetParam();
  bootMonitorWaits();
  std::string image = firmwareImage(row.lineEnd);
  // For size%512 = 300 the pad is 724 newlines, making the file a whole number of 512-byte blocks
  // (1024 is itself two blocks) so the transfer ends with an empty block; the added blank lines
  // must leave the record count at 42.
  if (row.fillLastBlock) image += std::string(1024 - image.size() % 512, '\n');
  // A folder name with a blank checks that the quoted path reaches the tool whole, while the
  // controller sees only the file name.
  ASSERT_TRUE(CreateDirectoryA((scratch_.path() + "image folder").c_str(), nullptr));
  std::string path = scratch_.write("image folder\\rtems-vovede.hex", image);

  // 30000 ms is the longest the child may run before it is ended.
  ChildRun run = runChild(tftpCommand("127.0.0.1", path, row.option), 30000);
  ASSERT_TRUE(run.started && run.ended) << run.output;
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_TRUE(logHas(events(), std::string("tftp receiving rtems-vovede.hex ") + row.mode));
  EXPECT_EQ(controlValue(sim_, "image"), "rtems-vovede.hex");
  EXPECT_EQ(controlValue(sim_, "image_good"), "1") << controlValue(sim_, "image_problem");
  EXPECT_EQ(controlValue(sim_, "image_data_bytes"), "1280");
  EXPECT_EQ(controlValue(sim_, "image_records"), "42");
  // In netascii the stored size is that of the file without carriage returns; in octet mode every
  // byte arrives.
  size_t arrived =
      std::string(row.mode) == "netascii" ? withoutCarriageReturns(image).size() : image.size();
  EXPECT_EQ(controlValue(sim_, "image_file_bytes"), std::to_string(arrived));
}

INSTANTIATE_TEST_SUITE_P(Sim, SimTftpImage, ::testing::ValuesIn(kImages),
                         [](const ::testing::TestParamInfo<ImageRow>& info) {
                           return std::string(info.param.name);
                         });

struct RefusalRow {
  const char* name;
  bool waiting;  // the boot monitor (or the firmware, for FTP) is ready
  // Builds the whole command line from the path of a valid image written for each case.
  std::function<std::string(const std::string& file)> commandLine;
  DWORD exitCode;
};
void PrintTo(const RefusalRow& row, std::ostream* out) { *out << row.name; }

// Exit codes: 3 when the controller refuses because no load was asked for, 5 for a host the tool
// will not use, 2 for a missing file, 1 for bad arguments.
const RefusalRow kTftpRefusals[] = {
    {"BootMonitorNotWaiting", false,
     [](const std::string& f) { return tftpCommand("127.0.0.1", f); }, 3},
    {"HostOutsideLoopback", true, [](const std::string& f) { return tftpCommand("0.0.0.0", f); },
     5},
    {"HostName", true, [](const std::string& f) { return tftpCommand("localhost", f); }, 5},
    {"MissingFile", true,
     [](const std::string& f) { return tftpCommand("127.0.0.1", f + ".missing"); }, 2},
    {"NoArguments", true, [](const std::string&) { return "\"" + toolPath("tftp.exe") + "\""; }, 1},
    {"GetInsteadOfPut", true,
     [](const std::string& f) {
       return "\"" + toolPath("tftp.exe") + "\" 127.0.0.1 get \"" + f + "\"";
     },
     1},
};

class SimTftpRefusal : public SimTools, public ::testing::WithParamInterface<RefusalRow> {};

TEST_P(SimTftpRefusal, FailsWithItsCodeAndAMessage) {
  const RefusalRow& row = GetParam();
  if (row.waiting) {
    bootMonitorWaits();
  } else {
    // Without bootMonitorWaits the controller is up but no load was asked for, so the controller
    // itself must refuse the transfer.
    ASSERT_TRUE(prepareController(sim_, "pmon"));
  }
  std::string path = scratch_.write("rtems-vovede.hex", firmwareImage("\r\n"));
  ChildRun run = runChild(row.commandLine(path), 30000);
  ASSERT_TRUE(run.started && run.ended) << run.output;
  EXPECT_EQ(run.exitCode, row.exitCode) << run.output;
  // Every refusal message starts with the tool's name.
  EXPECT_EQ(run.output.compare(0, 6, "tftp: "), 0) << run.output;
  if (row.waiting) {
    // These refusals happen in the tool before anything is sent, so the controller logs no TFTP
    // event and is still waiting for a load.
    EXPECT_FALSE(logHas(events(), "tftp")) << "nothing reached the controller";
    EXPECT_EQ(controlValue(sim_, "load_waiting"), "1");
  } else {
    EXPECT_TRUE(logHas(events(), "TFTP: refused rtems-vovede.hex")) << "the controller said no";
  }
}

INSTANTIATE_TEST_SUITE_P(Sim, SimTftpRefusal, ::testing::ValuesIn(kTftpRefusals),
                         [](const ::testing::TestParamInfo<RefusalRow>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(SimTools, TftpWithoutAnswerGivesUpAfterItsTries) {
  bootMonitorWaits();
  // The drop fault makes the controller ignore the transfer, so the tool must retry and then give
  // up with exit code 4.
  ASSERT_EQ(controlStatus(sim_, "fault tftp drop"), "ok");
  std::string path = scratch_.write("rtems-vovede.hex", firmwareImage("\r\n"));
  const DWORD start = GetTickCount();
  ChildRun run = runChild(tftpCommand("127.0.0.1", path), 30000);
  ASSERT_TRUE(run.started && run.ended) << run.output;
  EXPECT_EQ(run.exitCode, 4u) << run.output;
  // Unsigned subtraction of GetTickCount values stays right across a wraparound of the counter.
  EXPECT_GE(GetTickCount() - start, 5000u) << "six tries of one second each";
}

struct UploadRow {
  const char* name;
  const char* folder;
  const char* sandboxFolder;
};
void PrintTo(const UploadRow& row, std::ostream* out) { *out << row.name; }

// Each upload names an absolute folder on the controller; the stored copy lands under sim_.root in
// the same folder without the leading slash.
const UploadRow kUploads[] = {{"Update", "/update", "update"},
                              {"HomeUser", "/home/user", "home/user"}};

class SimFtpUpload : public SimTools, public ::testing::WithParamInterface<UploadRow> {};

TEST_P(SimFtpUpload, FileLandsInTheSandboxUnchanged) {
  const UploadRow& row = GetParam();
  ASSERT_TRUE(prepareController(sim_, "firmware"));
  std::string content;
  // 3000 bytes cycling through every byte value, then a CRLF line and a bare LF, show that the
  // file is stored in binary with no line-end change.
  for (int i = 0; i < 3000; ++i) content += static_cast<char>(i % 256);
  content += "\r\nlast line\n";
  const std::string name = std::string("upload-") + row.name + ".cfg";
  std::string path = scratch_.write(name, content);

  ChildRun run = runChild(ftpCommand("127.0.0.1", row.folder, path), 30000);
  ASSERT_TRUE(run.started && run.ended) << run.output;
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  const std::string stored = std::string(row.sandboxFolder) + "/" + name;
  // The controller's "files" listing must hold the stored file's size followed by its path in the
  // sandbox.
  EXPECT_TRUE(logHas(controlRequest(sim_, "files"), std::to_string(content.size()) + " " + stored));
  EXPECT_EQ(readWholeFile(windowsPath(sim_.root + "/" + stored)), content)
      << "binary, byte for byte";
}

INSTANTIATE_TEST_SUITE_P(Sim, SimFtpUpload, ::testing::ValuesIn(kUploads),
                         [](const ::testing::TestParamInfo<UploadRow>& info) {
                           return std::string(info.param.name);
                         });

struct FtpRefusalRow {
  const char* name;
  const char* mode;
  // A fault to set before the transfer; empty for none.
  const char* fault;
  std::function<std::string(const std::string& file)> commandLine;
  DWORD exitCode;
};
void PrintTo(const FtpRefusalRow& row, std::ostream* out) { *out << row.name; }

// Exit codes: 5 for a folder outside the sandbox, including one escaping it with "..", 1 when the
// controller refuses (boot monitor running, or the refuse fault), 7 for a non-loopback host, 3 for
// a missing file and 8 for no file given.
const FtpRefusalRow kFtpRefusals[] = {
    {"FolderOutsideTheSandbox", "firmware", "",
     [](const std::string& f) { return ftpCommand("127.0.0.1", "/etc", f); }, 5},
    {"DotDotEscape", "firmware", "",
     [](const std::string& f) { return ftpCommand("127.0.0.1", "/update/../etc", f); }, 5},
    {"BootMonitorRunning", "pmon", "",
     [](const std::string& f) { return ftpCommand("127.0.0.1", "/update", f); }, 1},
    {"ServerRefuses", "firmware", "ftp refuse",
     [](const std::string& f) { return ftpCommand("127.0.0.1", "/update", f); }, 1},
    {"HostOutsideLoopback", "firmware", "",
     [](const std::string& f) { return ftpCommand("0.0.0.0", "/update", f); }, 7},
    {"MissingFile", "firmware", "",
     [](const std::string& f) { return ftpCommand("127.0.0.1", "/update", f + ".missing"); }, 3},
    {"NoFile", "firmware", "",
     [](const std::string&) { return "\"" + toolPath("ncftpput.exe") + "\" 127.0.0.1 /update"; },
     8},
};

class SimFtpRefusal : public SimTools, public ::testing::WithParamInterface<FtpRefusalRow> {};

TEST_P(SimFtpRefusal, FailsWithItsCodeAndStoresNothing) {
  const FtpRefusalRow& row = GetParam();
  ASSERT_TRUE(prepareController(sim_, row.mode));
  // Only a non-empty fault is sent, as "fault <name>", which the controller must answer with "ok".
  if (row.fault[0] != '\0') {
    ASSERT_EQ(controlStatus(sim_, std::string("fault ") + row.fault), "ok");
  }
  std::string path = scratch_.write(std::string("refused-") + row.name + ".cfg", "config\r\n");
  // The listing taken before the run must equal the one after, showing the refused upload stored
  // nothing.
  std::vector<std::string> before = controlRequest(sim_, "files");
  ChildRun run = runChild(row.commandLine(path), 30000);
  ASSERT_TRUE(run.started && run.ended) << run.output;
  EXPECT_EQ(run.exitCode, row.exitCode) << run.output;
  EXPECT_EQ(run.output.compare(0, 10, "ncftpput: "), 0) << run.output;
  EXPECT_EQ(controlRequest(sim_, "files"), before);
  EXPECT_FALSE(logHas(events(), "ftp stored"));
}

INSTANTIATE_TEST_SUITE_P(Sim, SimFtpRefusal, ::testing::ValuesIn(kFtpRefusals),
                         [](const ::testing::TestParamInfo<FtpRefusalRow>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(SimTools, PortComesFromTheSettingsFileBesideTheToolUnlessTheEnvironmentSaysOtherwise) {
  ASSERT_TRUE(prepareController(sim_, "firmware"));
  // A copy of the tool in the scratch folder, with vyr-sim.ini beside it, lets the test choose the
  // settings file the tool reads from its own folder.
  const std::string tool = scratch_.path() + "ncftpput.exe";
  ASSERT_TRUE(CopyFileA(toolPath("ncftpput.exe").c_str(), tool.c_str(), FALSE)) << GetLastError();
  scratch_.write("vyr-sim.ini", "[Controller]\r\nFtpPort=" + std::to_string(sim_.ftpPort) + "\r\n");
  std::string path = scratch_.write("settings-file.cfg", "config\r\n");
  const std::string commandLine = "\"" + tool + "\" 127.0.0.1 /update \"" + path + "\"";

  // With the variable removed the port can only come from the file beside the copied tool, so a
  // successful upload shows the file was read.
  SetEnvironmentVariableA("VYR_SIM_FTP_PORT", nullptr);
  ChildRun fromFile = runChild(commandLine, 30000);
  EXPECT_EQ(fromFile.exitCode, 0u) << fromFile.output;
  EXPECT_TRUE(logHas(controlRequest(sim_, "files"), "update/settings-file.cfg"));

  // A free port with nothing listening: exit code 1 then shows the environment's port replaced the
  // file's.
  SetEnvironmentVariableA("VYR_SIM_FTP_PORT", std::to_string(freeTcpPort()).c_str());
  ChildRun fromEnvironment = runChild(commandLine, 30000);
  EXPECT_EQ(fromEnvironment.exitCode, 1u)
      << "nothing listens on the environment's port: " << fromEnvironment.output;
}

}  // namespace
