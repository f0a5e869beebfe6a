// Where an FTP client may go on the controller: folders /, /home,
// /home/user and /update; uploads only into /update and /home/user.
// "..", and anything outside those folders, are refused.
#pragma once

#include <string>

namespace vctl {

struct FtpPathCheck {
  bool ok = false;
  int code = 550;        // reply code when refused (550 or 553)
  std::string message;   // why, for the reply
  std::string folder;    // "/update" (CWD: the folder; STOR: its folder)
  std::string fileName;  // STOR only
};

// Resolves a CWD argument against the current folder.
FtpPathCheck resolveFtpFolder(const std::string& cwd, const std::string& arg);

// Resolves a STOR argument (file name or path) against the current folder.
FtpPathCheck resolveFtpUpload(const std::string& cwd, const std::string& arg);

}  // namespace vctl
