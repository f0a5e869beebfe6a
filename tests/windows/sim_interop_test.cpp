// ncftpput.exe against a server that is not ours: Debian's FTP server
// library (python3-pyftpdlib), started for the group with anonymous write
// access. The upload arrives byte for byte, a missing folder is refused.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>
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

struct ReferenceServer {
  int port = 0;
  std::string root;
};

// The root stays empty when the ready values have no "root" key.
ReferenceServer referenceServer() {
  const std::map<std::string, std::string> ready = readyValues("VYR_REFERENCE_FTP_READY");
  ReferenceServer server;
  server.port = readyNumber(ready, "port");
  const auto root = ready.find("root");
  if (root != ready.end()) server.root = root->second;
  return server;
}

TEST(SimInterop, NcftpputStoresIntoDebiansFtpServer) {
  ReferenceServer server = referenceServer();
  if (server.port == 0)
    GTEST_SKIP() << "no reference FTP server: install python3-pyftpdlib and configure again";
  // Children started by runChild inherit this process's environment, so ncftpput.exe sees the
  // port.
  SetEnvironmentVariableA("VYR_SIM_FTP_PORT", std::to_string(server.port).c_str());
  ScratchFolder scratch;
  std::string content;
  // 70000 bytes cycle through all 256 values (0, 31, 62, ...) and pass 65536.
  for (int i = 0; i < 70000; ++i) content += static_cast<char>((i * 31) % 256);
  std::string path = scratch.write("interop.bin", content);
  const std::string tool =
      "\"" + windowsPath(std::string(SIM_TOOLS_DIR) + "/ncftpput.exe") + "\" 127.0.0.1 ";

  // Arguments are the host, then the remote folder, then the local file; each run gets 30 seconds.
  ChildRun stored = runChild(tool + "/update \"" + path + "\"", 30000);
  ASSERT_TRUE(stored.ended) << stored.output;
  EXPECT_EQ(stored.exitCode, 0u) << stored.output;
  // The server root is a Unix path, read through windowsPath.
  EXPECT_EQ(readWholeFile(windowsPath(server.root + "/update/interop.bin")), content);

  // An upload to a folder that does not exist on the server must end within the time and report
  // exit code 5.
  ChildRun refused = runChild(tool + "/no-such-folder \"" + path + "\"", 30000);
  ASSERT_TRUE(refused.ended) << refused.output;
  EXPECT_EQ(refused.exitCode, 5u) << refused.output;
}

}  // namespace
