// Scratch files and folders, whole files, Windows paths (see the header).
#include "support/scratch_folder.h"

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace scratch_folder {

ScratchFolder::ScratchFolder() {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  // The counter is shared by every ScratchFolder in the process and is combined with the process
  // id. If "vyr-sim-test-1234-1\" already exists, the loop tries "-2\".
  static unsigned counter = 0;
  for (;;) {
    path_ = std::string(temp) + "vyr-sim-test-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(++counter) + "\\";
    if (CreateDirectoryA(path_.c_str(), nullptr)) break;
    // Any other error also ends the loop, leaving path_ naming a folder that was not created.
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
}

ScratchFolder::~ScratchFolder() { removeFolderTree(path_); }

std::string ScratchFolder::write(const std::string& name, const std::string& bytes) const {
  const std::string full = path_ + name;
  writeWholeFile(full, bytes);
  return full;
}

ScratchFile::ScratchFile() {
  char folder[MAX_PATH], name[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  // With 0 as the unique number, GetTempFileNameA creates an empty file under a new name. It is
  // deleted at once, so only the name is kept and the file appears on the first write.
  GetTempFileNameA(folder, "vyr", 0, name);
  DeleteFileA(name);
  path_ = name;
}

ScratchFile::~ScratchFile() { DeleteFileA(path_.c_str()); }

void ScratchFile::write(const std::string& text) const { writeWholeFile(path_, text); }

std::string ScratchFile::read() const { return readWholeFile(path_); }

std::string readWholeFile(const std::string& path) {
  // Binary mode prevents newline translation; a file that cannot be opened reads as an empty
  // string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void writeWholeFile(const std::string& path, const std::string& bytes) {
  // The temporary stream truncates the file and closes at the end of the statement.
  std::ofstream(path, std::ios::binary) << bytes;
}

void removeFolderTree(const std::string& folder) {
  const DWORD start = GetTickCount();
  std::error_code error;
  // The comma operator runs remove_all first and then uses exists as the loop condition. The
  // error_code overloads keep both calls from throwing, and the removal is retried every 50 ms for
  // up to 5 s.
  while (std::filesystem::remove_all(folder, error), std::filesystem::exists(folder, error)) {
    if (GetTickCount() - start > 5000) {
      fprintf(stderr, "could not remove %s; remove it by hand\n", folder.c_str());
      return;
    }
    Sleep(50);
  }
}

std::string windowsPath(const std::string& unixPath) {
  // Empty and relative paths come back unchanged.
  if (unixPath.empty() || unixPath[0] != '/') return unixPath;
  // The Z: drive is prefixed and slashes are turned around: "/home/x/a.dll" becomes
  // "Z:\home\x\a.dll".
  std::string path = "Z:" + unixPath;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

}  // namespace scratch_folder
