// Whole files and folder listings of the tests' scratch folders.
#include "test_files.h"

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace test_files {

std::string readFile(const std::string& path) {
  // Binary mode keeps the bytes unchanged; the whole stream buffer is copied into the string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> folderEntries(const std::string& path) {
  std::vector<std::string> names;
  DIR* d = opendir(path.c_str());
  // A folder that cannot be opened gives an empty list.
  if (!d) return names;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  closedir(d);
  // Sorted because readdir returns names in no fixed order.
  std::sort(names.begin(), names.end());
  return names;
}

void writeFile(const std::string& path, const std::string& data) {
  // Any earlier content is truncated.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
}

int countOf(const std::string& text, const std::string& needle) {
  int n = 0;
  // The search resumes after each match, so matches never overlap: "aa" occurs once in "aaa".
  for (size_t at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + needle.size()))
    ++n;
  return n;
}

}  // namespace test_files
