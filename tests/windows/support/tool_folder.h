// A scratch folder for the maintenance tests: the stand-in tool installed
// under a tool's name with a chosen behaviour, local files to transfer, and
// what the tool recorded of its run. Removed with everything in it.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace tool_folder {

struct ToolRun {
  std::string commandLine;  // as the tool's GetCommandLineA gave it
  DWORD processId = 0;
};

class ToolFolder {
 public:
  ToolFolder();  // a new folder whose name holds a blank
  ~ToolFolder();
  ToolFolder(const ToolFolder&) = delete;
  ToolFolder& operator=(const ToolFolder&) = delete;

  const std::string& tools() const { return tools_; }  // ends with a backslash
  const std::string& files() const { return files_; }  // ends with a backslash

  // Copies the stand-in tool (stand_in_tool.cpp) as tools() + name; behaviour: "exit N" or "hang".
  void installTool(const char* name, const std::string& behaviour = "exit 0") const;
  // Writes files() + relativePath (sub-folders created); returns the full path.
  std::string writeFile(const std::string& relativePath,
                        const std::string& contents = "S0\n") const;
  // The tool's record of its latest run, if it ran.
  std::optional<ToolRun> lastRun() const;

 private:
  std::string startFolder_;  // the current folder when it was made
  std::string root_, tools_, files_;
};

bool processIsAlive(DWORD processId);
// Ends a process this test started and waits for it to go.
void endProcess(DWORD processId);

}  // namespace tool_folder
