// The FTP server's path check fed whatever a client sends with CWD and
// STOR. Input: one byte choosing the current folder (one of the four the
// server can be in), then the argument. Checks: a folder reached is one of
// the four; an upload goes only into /update or /home/user, under a name
// that is one plain component (no "/", "\", NUL, "." or "..") of at most
// 255 characters, so the file it names stays inside the controller's root;
// an argument with a ".." component is refused.
#include <cstdint>
#include <string>

#include "ftp_paths.h"
#include "support/fuzz_check.h"

namespace {

bool hasDotDotComponent(const std::string& path) {
  size_t start = 0;
  for (;;) {
    const size_t end = path.find('/', start);
    if (path.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0)
      return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const char* const folders[] = {"/", "/home", "/home/user", "/update"};
  const std::string cwd = folders[data[0] % 4];
  const std::string arg(reinterpret_cast<const char*>(data + 1), size - 1);

  const vctl::FtpPathCheck folder = vctl::resolveFtpFolder(cwd, arg);
  if (folder.ok) {
    FUZZ_CHECK(folder.folder == "/" || folder.folder == "/home" || folder.folder == "/home/user" ||
                   folder.folder == "/update",
               "CWD reaches only the four folders");
    FUZZ_CHECK(!hasDotDotComponent(arg), "CWD refuses '..'");
  } else {
    FUZZ_CHECK(!folder.message.empty(), "a refused CWD says why");
  }

  const vctl::FtpPathCheck upload = vctl::resolveFtpUpload(cwd, arg);
  if (upload.ok) {
    FUZZ_CHECK(upload.folder == "/update" || upload.folder == "/home/user",
               "uploads go to /update or /home/user");
    const std::string& name = upload.fileName;
    FUZZ_CHECK(!name.empty() && name.size() <= 255, "a file name of 1 to 255 characters");
    FUZZ_CHECK(name != "." && name != "..", "a file name is not a folder");
    FUZZ_CHECK(name.find_first_of(std::string("/\\\0", 3)) == std::string::npos,
               "a file name holds no '/', '\\' or NUL");
    FUZZ_CHECK(!hasDotDotComponent(arg), "STOR refuses '..'");
  } else {
    FUZZ_CHECK(!upload.message.empty(), "a refused STOR says why");
    FUZZ_CHECK(upload.code == 501 || upload.code == 550 || upload.code == 553,
               "a refused STOR answers 501, 550 or 553");
  }
  return 0;
}
