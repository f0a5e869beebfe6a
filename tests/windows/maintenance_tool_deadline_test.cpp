// A transfer tool that does not end within the 60,010 ms deadline: one that
// hangs, and one that ends with exit code 259, which cannot be told from a
// running one. Both runs share the same minute on two threads. The call
// gives up with the 60-second message and leaves the tool running.
#include <gtest/gtest.h>

#include <windows.h>

#include <future>
#include <string>

#include "maintenance/transfer_tools.h"
#include "support/box_watcher.h"
#include "support/station_window.h"
#include "support/scratch_folder.h"
#include "support/shown_box.h"
#include "support/tool_folder.h"

using box_watcher::BoxWatcher;
using scratch_folder::ScratchFile;
using shown_box::SeenBox;
using station_window::RecordWindow;
using tool_folder::endProcess;
using tool_folder::processIsAlive;
using tool_folder::ToolFolder;
using tool_folder::ToolRun;

namespace {

struct DeadlineRun {
  int result = -1;
  DWORD elapsedMs = 0;
};

// One upload on its own thread, with its own window and record.
DeadlineRun runPastTheDeadline(const ToolFolder& tools, bool ftp) {
  RecordWindow window(ScratchFile().path());
  window.state().folders.exePath = tools.tools();
  window.state().options.controllerIp = "127.0.0.1";
  DeadlineRun run;
  const DWORD start = GetTickCount();
  run.result = ftp ? runFtpUpload(window.hwnd(), tools.files(), "a.hex", "/update")
                   : runTftpUpload(window.hwnd(), tools.files(), "a.hex");
  run.elapsedMs = GetTickCount() - start;
  return run;
}

TEST(ToolDeadline, ToolStillRunningAtTheDeadlineIsLeftRunning) {
  ToolFolder hanging, exit259;
  hanging.installTool("tftp.exe", "hang");
  hanging.writeFile("a.hex");
  exit259.installTool("ncftpput.exe", "exit 259");
  exit259.writeFile("a.hex");

  BoxWatcher watcher;
  std::future<DeadlineRun> hangingRun =
      std::async(std::launch::async, [&] { return runPastTheDeadline(hanging, false); });
  std::future<DeadlineRun> exit259Run =
      std::async(std::launch::async, [&] { return runPastTheDeadline(exit259, true); });
  const DeadlineRun hung = hangingRun.get();
  const DeadlineRun ended259 = exit259Run.get();

  const std::optional<ToolRun> hungTool = hanging.lastRun();
  ASSERT_TRUE(hungTool) << "the hanging tool never started";
  const bool stillAlive = processIsAlive(hungTool->processId);
  endProcess(hungTool->processId);

  EXPECT_EQ(hung.result, 1);
  EXPECT_EQ(ended259.result, 1);
  EXPECT_GE(hung.elapsedMs, 60010u - 20) << "tick counters may differ by their resolution";
  EXPECT_GE(ended259.elapsedMs, 60010u - 20);
  EXPECT_TRUE(stillAlive) << "the tool was ended by the runner";
  ASSERT_TRUE(exit259.lastRun()) << "the tool ending with 259 never started";

  const std::vector<SeenBox> boxes = watcher.seen();
  ASSERT_EQ(boxes.size(), 2u);
  for (const SeenBox& box : boxes) {
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.style, UINT(MB_ICONERROR | MB_OK));
    EXPECT_EQ(box.text, "CreateProcess() took longer than 60 seconds to complete");
  }
}

}  // namespace
