// Scratch folders with the stand-in tool (see the header).
#include "support/tool_folder.h"

#include <filesystem>
#include <fstream>

#include "support/scratch_folder.h"

namespace tool_folder {

namespace {

std::string testProgramFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  // This is the test program's own folder with a trailing backslash, where
  // maintenance_test_tool.exe is expected.
  return std::filesystem::path(path).parent_path().string() + "\\";
}

}  // namespace

ToolFolder::ToolFolder() {
  static int made = 0;
  char current[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, current);
  startFolder_ = current;
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  // The process id plus a per-process counter keep names apart: the second folder of process 1234
  // is "vyr maint 1234-2\".
  root_ = std::string(temp) + "vyr maint " + std::to_string(GetCurrentProcessId()) + "-" +
          std::to_string(++made) + "\\";
  tools_ = root_ + "tools\\";
  files_ = root_ + "files\\";
  std::filesystem::create_directories(tools_);
  std::filesystem::create_directories(files_);
}

ToolFolder::~ToolFolder() {
  // The file-open dialog moves the current folder to the chosen file's, and
  // a folder in use cannot be removed; an ended tool's file may stay in use
  // for a moment.
  SetCurrentDirectoryA(startFolder_.c_str());
  scratch_folder::removeFolderTree(root_);
}

void ToolFolder::installTool(const char* name, const std::string& behaviour) const {
  const std::string source = testProgramFolder() + "maintenance_test_tool.exe";
  // An existing file is overwritten. Every tool in the folder shares one tool_behaviour.txt, so
  // the latest installTool's behaviour applies to all of them.
  CopyFileA(source.c_str(), (tools_ + name).c_str(), FALSE);
  scratch_folder::writeWholeFile(tools_ + "tool_behaviour.txt", behaviour);
}

std::string ToolFolder::writeFile(const std::string& relativePath,
                                  const std::string& contents) const {
  const std::string path = files_ + relativePath;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  scratch_folder::writeWholeFile(path, contents);
  return path;
}

std::optional<ToolRun> ToolFolder::lastRun() const {
  // Every tool in tools_ writes this same record, so it holds the latest run of whichever tool ran
  // last.
  std::ifstream in(tools_ + "tool_record.txt", std::ios::binary);
  if (!in) return std::nullopt;
  ToolRun run;
  // The first line is the command line and the second is the process id.
  std::getline(in, run.commandLine);
  in >> run.processId;
  return run;
}

bool processIsAlive(DWORD processId) {
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | SYNCHRONIZE, FALSE, processId);
  if (process == nullptr) return false;
  // A zero-time wait that times out means the process is still running; a process that cannot be
  // opened counts as gone.
  const bool alive = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return alive;
}

void endProcess(DWORD processId) {
  HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId);
  if (process == nullptr) return;
  TerminateProcess(process, 1);
  // After terminating it, this waits at most five seconds for the process to end.
  WaitForSingleObject(process, 5000);
  CloseHandle(process);
}

}  // namespace tool_folder
