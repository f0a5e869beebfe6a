// Running ncftpput.exe and tftp.exe from the production folder as hidden
// child processes: the existence checks, the start, the polling wait on the
// 60,010 ms deadline and the judgement of the exit status. A tool still
// running at the deadline is left to itself.
#include "maintenance/transfer_tools.h"

#include <mmsystem.h>
#include <shlwapi.h>

#include <cstring>

#include "maintenance/child_wait.h"
#include "maintenance/tool_command_line.h"
#include "maintenance/transfer_messages.h"
#include "state/app_state.h"
#include "win32/error_box.h"

namespace {

// The start-up information the tools have always been given: the size of
// the 32-bit structure and nothing else.
constexpr DWORD kStartupInfoSize = 68;
static_assert(sizeof(STARTUPINFOA) == kStartupInfoSize, "32-bit STARTUPINFOA expected");

// Starts the tool with the finished command line, waits for it and judges
// its end; 0 on exit status 0, otherwise 1 after a message.
int startAndJudge(HWND mainWindow, const TransferTool& tool, const std::string& toolPath,
                  const std::string& commandLine) {
  char buffer[kCommandLineBufferSize];
  std::memcpy(buffer, commandLine.c_str(), commandLine.size() + 1);

  STARTUPINFOA startup = {};
  startup.cb = kStartupInfoSize;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, buffer, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                      &startup, &process)) {
    showErrorBox(mainWindow, createProcessFailedMessage(GetLastError()));
    return 1;
  }

  DWORD readError = 0;
  ChildProbe probe;
  probe.readExitStatus = [&](uint32_t& status) {
    DWORD code = 0;
    if (!GetExitCodeProcess(process.hProcess, &code)) {
      readError = GetLastError();
      return false;
    }
    status = code;
    return true;
  };
  probe.tick = [] { return static_cast<uint32_t>(timeGetTime()); };
  probe.yield = [] { Sleep(0); };
  const ChildVerdict verdict = waitForChild(probe);

  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);

  const ToolEnd end = judgeToolEnd(tool, toolPath, verdict, readError);
  if (end.result != 0) showErrorBox(mainWindow, end.message);
  return end.result;
}

// The checks common to both tools, in order: the tool, the local file, the
// controller address; then the line is built and must fit the buffer.
template <typename BuildLine>
int runTool(HWND mainWindow, const TransferTool& tool, const std::string& folder,
            const std::string& fileName, BuildLine buildLine) {
  const AppState* state = appStateOf(mainWindow);
  const std::string toolPath = state->folders.exePath + tool.fileName;
  if (!PathFileExistsA(toolPath.c_str())) {
    showErrorBox(mainWindow, toolMissingMessage(toolPath));
    return 1;
  }
  const std::string localPath = folder + fileName;
  if (!PathFileExistsA(localPath.c_str())) {
    showErrorBox(mainWindow, localFileMissingMessage(localPath));
    return 1;
  }
  const AddressFault addressFault = controllerAddressFault(state->options.controllerIp);
  if (addressFault != AddressFault::None) {
    showErrorBox(mainWindow, unusableAddressMessage(addressFault));
    return 1;
  }
  const std::string commandLine = buildLine(toolPath, state->options.controllerIp, localPath);
  if (!fitsCommandLineBuffer(commandLine)) {
    showErrorBox(mainWindow, commandLineTooLongMessage(toolPath, commandLine.size()));
    return 1;
  }
  return startAndJudge(mainWindow, tool, toolPath, commandLine);
}

}  // namespace

int runFtpUpload(HWND mainWindow, const std::string& folder, const std::string& fileName,
                 const std::string& remoteFolder) {
  return runTool(
      mainWindow, kFtpTool, folder, fileName,
      [&](const std::string& toolPath, const std::string& ip, const std::string& localPath) {
        return ftpCommandLine(toolPath, ip, remoteFolder, localPath);
      });
}

int runTftpUpload(HWND mainWindow, const std::string& folder, const std::string& fileName) {
  return runTool(
      mainWindow, kTftpTool, folder, fileName,
      [](const std::string& toolPath, const std::string& ip, const std::string& localPath) {
        return tftpCommandLine(toolPath, ip, localPath);
      });
}
