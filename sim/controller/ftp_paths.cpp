// FTP path resolution inside the controller's fixed folder tree.
#include "ftp_paths.h"

#include <vector>

namespace vctl {

namespace {

// isFolder compares whole strings against this list, so "/home/user/x" is not a folder.
const char* const kFolders[] = {"/", "/home", "/home/user", "/update"};

bool isFolder(const std::string& p) {
  for (const char* f : kFolders)
    if (p == f) return true;
  return false;
}

// Splits into components; false when ".." appears.
bool components(const std::string& cwd, const std::string& arg, std::vector<std::string>* out) {
  // An argument starting with '/' ignores cwd. ".." anywhere is refused rather than resolved, and
  // "." and empty parts (from "//") are dropped: cwd "/home" with "./user/" gives {home, user}.
  std::string full = (!arg.empty() && arg[0] == '/') ? arg : cwd + "/" + arg;
  std::string part;
  for (size_t i = 0; i <= full.size(); ++i) {
    if (i == full.size() || full[i] == '/') {
      if (part == "..") return false;
      if (!part.empty() && part != ".") out->push_back(part);
      part.clear();
    } else {
      part += full[i];
    }
  }
  return true;
}

// Joins the first count parts; a count of 0 gives "/".
std::string join(const std::vector<std::string>& parts, size_t count) {
  std::string p;
  for (size_t i = 0; i < count; ++i) p += "/" + parts[i];
  return p.empty() ? "/" : p;
}

}  // namespace

// For example, cwd "/home" with "user" gives "/home/user"; "/tmp" is refused with the default code
// 550.
FtpPathCheck resolveFtpFolder(const std::string& cwd, const std::string& arg) {
  FtpPathCheck r;
  std::vector<std::string> parts;
  if (!components(cwd, arg, &parts)) {
    r.message = "'..' is not allowed; use /update or /home/user";
    return r;
  }
  std::string p = join(parts, parts.size());
  if (!isFolder(p)) {
    r.message = p + " does not exist; the folders are /update and /home/user";
    return r;
  }
  r.ok = true;
  r.folder = p;
  return r;
}

FtpPathCheck resolveFtpUpload(const std::string& cwd, const std::string& arg) {
  FtpPathCheck r;
  // 553 is the default refusal; an empty argument gets 501, and a folder outside the two upload
  // folders gets 550.
  r.code = 553;
  std::vector<std::string> parts;
  if (arg.empty()) {
    r.code = 501;
    r.message = "give a file name, e.g. STOR vovede5084.hex";
    return r;
  }
  if (!components(cwd, arg, &parts)) {
    r.message = "'..' is not allowed in file names; upload into /update or /home/user";
    return r;
  }
  // Catches "/" and "." (no components left) and a trailing slash such as "update/".
  if (parts.empty() || arg.back() == '/') {
    r.message = "give a file name, not a folder";
    return r;
  }
  // Everything but the last component is the folder: "/update/a.hex" gives folder "/update" and
  // name "a.hex", while "a.hex" with cwd "/home" gives "/home" and is refused.
  std::string folder = join(parts, parts.size() - 1);
  if (folder != "/update" && folder != "/home/user") {
    r.code = 550;
    r.message = "cannot store into " + folder + "; uploads go to /update or /home/user";
    return r;
  }
  const std::string& name = parts.back();
  // A NUL would cut the name short where the file is opened: the file
  // stored would not be the one named in the replies and the log.
  if (name.find_first_of(std::string("\\\0", 2)) != std::string::npos || name.size() > 255) {
    r.message = "file name '" + name + "' is not allowed";
    return r;
  }
  r.ok = true;
  r.folder = folder;
  r.fileName = name;
  return r;
}

}  // namespace vctl
