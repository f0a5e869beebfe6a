// Reading the file to upload, its base name, argument checks.
#include "local_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tools {

// Binary mode keeps the bytes exact, with no newline translation; ferror after the loop tells a
// read error from the end of the file.
bool readLocalFile(const std::string& path, std::string* bytes, std::string* why) {
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *why = "cannot open " + path + ": " + strerror(errno) + "; check the file name";
    return false;
  }
  bytes->clear();
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) bytes->append(buffer, n);
  bool failed = ferror(file) != 0;
  fclose(file);
  if (failed) {
    *why = "cannot read " + path + "; check that it is a file and readable";
    return false;
  }
  return true;
}

std::string baseNameOf(const std::string& path) {
  // Backslash and colon count as separators too: "C:\dir\a.bin" and "C:a.bin" both give "a.bin".
  size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool plainArgument(const std::string& text) {
  if (text.empty()) return false;
  // The unsigned cast keeps bytes from 0x80 up allowed; only bytes below 0x20 and DEL are refused.
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return true;
}

}  // namespace tools
