// Our tftp.exe against a server that is not ours: Debian's in.tftpd
// (tftpd-hpa), started for the group on a free loopback port (see
// tools_interop.cmake). With -i the file arrives byte for byte. In netascii,
// the tool's default, the server stores its own line ends: what the tool
// sends as CR LF (a Windows line end as is, a lone LF turned into CR LF)
// arrives as LF, a lone CR (sent as CR NUL) arrives as CR, also where the
// pair is split between two blocks. The server's refusal gives exit 3 with
// its words.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include "expect/srecord.h"
#include "support/child_run.h"
#include "support/ready_file.h"
#include "support/scratch_folder.h"

using child_run::ChildRun;
using child_run::runChild;
using ready_file::readyNumber;
using ready_file::readyValues;
using scratch_folder::readWholeFile;
using scratch_folder::ScratchFolder;
using scratch_folder::windowsPath;

namespace {

// The reference server from the ready file the fixture names, or the
// reason it is not there.
struct TftpdInfo {
  int port = 0;
  std::string root;
  std::string unavailable;
};

TftpdInfo referenceTftpd() {
  TftpdInfo server;
  if (getenv("VYR_REFERENCE_TFTP_READY") == nullptr) {
    server.unavailable =
        "in.tftpd is not installed (Debian package tftpd-hpa); install it and configure again";
    return server;
  }
  const std::map<std::string, std::string> ready = readyValues("VYR_REFERENCE_TFTP_READY");
  server.port = readyNumber(ready, "port");
  const auto root = ready.find("root");
  if (root != ready.end()) server.root = root->second;
  const auto unavailable = ready.find("unavailable");
  if (unavailable != ready.end()) server.unavailable = unavailable->second;
  if (server.port == 0 && server.unavailable.empty())
    server.unavailable = "no port in " + std::string(getenv("VYR_REFERENCE_TFTP_READY"));
  return server;
}

// An S-record firmware image: header, `records` data records of 32 bytes
// at 80030000, end record; each line ends with lineEnd.
std::string sRecordImage(int records, const std::string& lineEnd) {
  std::string data;
  for (int i = 0; i < records; ++i)
    for (int b = 0; b < 32; ++b) data += static_cast<char>(i * 5 + b);
  return srecord::image("rtems-vovede", 0x80030000u, data, 32, lineEnd);
}

std::string everyByteValue(size_t size) {
  std::string bytes;
  for (size_t i = 0; i < size; ++i) bytes += static_cast<char>((i * 37 + i / 256) % 256);
  return bytes;
}

// What a netascii transfer stores on a Unix server: each CR LF becomes LF.
std::string crLfAsLf(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

struct TransferRow {
  const char* name;
  const char* option;  // "" netascii (the station's way), "-i" binary
  std::string content;
};
void PrintTo(const TransferRow& row, std::ostream* out) { *out << row.name; }

const TransferRow kTransfers[] = {
    {"NetasciiWindowsLineEnds", "", sRecordImage(40, "\r\n")},
    {"NetasciiUnixLineEnds", "", sRecordImage(40, "\n")},
    {"NetasciiLoneCarriageReturns", "", "first\rsecond\r\r\nthird\n\r"},
    // Sent as 511 x, CR | LF, 510 y, CR | NUL, z CR LF: both pairs split
    // between two blocks.
    {"NetasciiPairsSplitBetweenBlocks", "",
     std::string(511, 'x') + "\n" + std::string(510, 'y') + "\rz\n"},
    {"NetasciiManyBlocks", "", sRecordImage(2000, "\r\n")},
    {"BinaryEveryByteValue", "-i", everyByteValue(3 * 512 + 100)},
    {"BinaryWholeBlocks", "-i", everyByteValue(1024)},
};

class ReferenceTftpd : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = referenceTftpd();
    if (!server_.unavailable.empty())
      GTEST_SKIP() << "no reference TFTP server: " << server_.unavailable;
    SetEnvironmentVariableA("VYR_SIM_TFTP_PORT", std::to_string(server_.port).c_str());
  }
  // "\"tftp.exe\" [-i] 127.0.0.1 put \"FILE\" [REMOTE]", as the station runs it.
  ChildRun tftp(const std::string& option, const std::string& localPath,
                const std::string& remote = "") {
    std::string line = "\"" + windowsPath(std::string(SIM_TOOLS_DIR) + "/tftp.exe") + "\" " +
                       (option.empty() ? "" : option + " ") + "127.0.0.1 put \"" + localPath +
                       "\"" + (remote.empty() ? "" : " " + remote);
    return runChild(line, 60000);
  }
  std::string stored(const std::string& name) {
    return readWholeFile(windowsPath(server_.root + "/" + name));
  }

  TftpdInfo server_;
  ScratchFolder scratch_;
};

class ToolsInteropTftp : public ReferenceTftpd,
                         public ::testing::WithParamInterface<TransferRow> {};

TEST_P(ToolsInteropTftp, ArrivesAsTheModePromises) {
  const TransferRow& row = GetParam();
  const std::string name = std::string("rtems-") + row.name + ".hex";
  ChildRun run = tftp(row.option, scratch_.write(name, row.content));
  ASSERT_TRUE(run.started && run.ended) << run.output;
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  const std::string expected =
      std::string(row.option) == "-i" ? row.content : crLfAsLf(row.content);
  const std::string arrived = stored(name);
  EXPECT_EQ(arrived.size(), expected.size());
  EXPECT_TRUE(arrived == expected) << name << " arrived other than expected";
}

INSTANTIATE_TEST_SUITE_P(Debian, ToolsInteropTftp, ::testing::ValuesIn(kTransfers),
                         [](const ::testing::TestParamInfo<TransferRow>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(ReferenceTftpd, ServersRefusalGivesExitThreeWithItsWords) {
  ChildRun run = tftp("-i", scratch_.write("refused.bin", "x"), "no-such-folder/refused.bin");
  ASSERT_TRUE(run.started && run.ended) << run.output;
  EXPECT_EQ(run.exitCode, 3u) << run.output;
  EXPECT_NE(
      run.output.find(
          "tftp: 127.0.0.1 refused no-such-folder/refused.bin (TFTP error 1): File not found"),
      std::string::npos)
      << run.output;
}

}  // namespace
