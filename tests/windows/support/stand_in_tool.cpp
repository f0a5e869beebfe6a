// The program maintenance_test_tool: a stand-in for ncftpput.exe and
// tftp.exe in the maintenance tests, copied under those names into a test
// folder (tool_folder.h). It writes its command line and
// process id to tool_record.txt beside itself, then does what
// tool_behaviour.txt beside itself says: "exit N" ends with exit code N,
// "hang" waits (at most two minutes, so it can never outlive the tests).
// Without that file it ends with 0.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string ownFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  char* lastSeparator = strrchr(path, '\\');
  if (lastSeparator != nullptr) lastSeparator[1] = '\0';
  return path;
}

}  // namespace

int main() {
  const std::string folder = ownFolder();
  const std::string record = folder + "tool_record.txt";
  const std::string partial = record + ".part";
  if (FILE* out = fopen(partial.c_str(), "wb")) {
    fprintf(out, "%s\n%lu\n", GetCommandLineA(), GetCurrentProcessId());
    fclose(out);
    MoveFileExA(partial.c_str(), record.c_str(), MOVEFILE_REPLACE_EXISTING);
  }

  char behaviour[64] = {};
  if (FILE* in = fopen((folder + "tool_behaviour.txt").c_str(), "rb")) {
    size_t got = fread(behaviour, 1, sizeof behaviour - 1, in);
    behaviour[got] = '\0';
    fclose(in);
  }
  if (strncmp(behaviour, "hang", 4) == 0) {
    Sleep(120000);
    return 0;
  }
  if (strncmp(behaviour, "exit ", 5) == 0)
    return static_cast<int>(strtoul(behaviour + 5, nullptr, 10));
  return 0;
}
