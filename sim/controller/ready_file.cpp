// Ready file writing and reading.
#include "ready_file.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

namespace vctl {

// Writes to path plus ".tmp" and renames it over path, so a reader sees either no file or a
// complete one.
bool writeReadyFile(const std::string& path, const ReadyInfo& info, std::string* error) {
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << "pty=" << info.pty << "\n"
        << "link=" << info.link << "\n"
        << "host=" << info.host << "\n"
        << "tftp_port=" << info.tftpPort << "\n"
        << "ftp_port=" << info.ftpPort << "\n"
        << "motion_port=" << info.motionPort << "\n"
        << "control_port=" << info.controlPort << "\n"
        << "root=" << info.root << "\n"
        << "pid=" << info.pid << "\n";
    // The stream state after all inserts shows whether the open or any write failed.
    if (!out) {
      *error = "cannot write the ready file " + path;
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    *error = "cannot write the ready file " + path;
    return false;
  }
  return true;
}

// Lines without '=' are ignored; a repeated key keeps its last value.
bool readReadyFile(const std::string& path, ReadyInfo* info) {
  std::ifstream in(path);
  if (!in) return false;
  std::map<std::string, std::string> kv;
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    if (eq != std::string::npos) kv[line.substr(0, eq)] = line.substr(eq + 1);
  }
  // Only pid and control_port are required; other missing keys become empty strings, or 0 through
  // atoi.
  if (!kv.count("pid") || !kv.count("control_port")) return false;
  info->pty = kv["pty"];
  info->link = kv["link"];
  info->host = kv["host"];
  info->root = kv["root"];
  info->pid = atoi(kv["pid"].c_str());
  info->tftpPort = atoi(kv["tftp_port"].c_str());
  info->ftpPort = atoi(kv["ftp_port"].c_str());
  info->motionPort = atoi(kv["motion_port"].c_str());
  info->controlPort = atoi(kv["control_port"].c_str());
  return true;
}

}  // namespace vctl
