// Scratch files and folders of the tests, removed with everything in them,
// whole-file reads and writes, and a build-tree path as Windows names it.
#pragma once

#include <string>

namespace scratch_folder {

// A fresh folder under the temporary folder, removed with its files.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }  // ends with a backslash
  std::string write(const std::string& name, const std::string& bytes) const;  // full path

 private:
  std::string path_;
};

// A new empty file name in the temporary folder, removed by the destructor.
class ScratchFile {
 public:
  ScratchFile();
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  const std::string& path() const { return path_; }
  void write(const std::string& text) const;
  std::string read() const;

 private:
  std::string path_;
};

// A file's bytes (empty when it cannot be read).
std::string readWholeFile(const std::string& path);
// Writes the bytes as the whole file, replacing what was there.
void writeWholeFile(const std::string& path, const std::string& bytes);

// Removes a folder and everything in it, retrying for a few seconds while
// something still holds it (an ended program's file may stay in use for a
// moment); says so on stderr when it gives up.
void removeFolderTree(const std::string& folder);

// A Windows path for a Unix path of the build tree (drive Z: is /); any
// other path as it is.
std::string windowsPath(const std::string& unixPath);

}  // namespace scratch_folder
