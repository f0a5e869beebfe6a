// The FTP path check in-process: where STOR puts a file, or why it refuses,
// for names a client may send.
#include <gtest/gtest.h>

#include <string>

#include "ftp_paths.h"

namespace {

// The code and message are checked only for a refused row, the folder and file name only for an
// accepted one.
struct UploadRow {
  const char* name;
  std::string cwd;
  std::string arg;
  bool ok;
  int code;              // when refused
  std::string folder;    // when accepted
  std::string fileName;  // when accepted
};

// The s suffix keeps the embedded NUL in the std::string; a plain literal would end at it.
// Refusals: 553 for a bad name, dot-dot or a folder, 550 for a place outside /update and
// /home/user, 501 for no name.
TEST(FtpPaths, UploadsResolveInsideTheTwoFolders) {
  using namespace std::string_literals;
  const UploadRow rows[] = {
      {"name in the folder", "/update", "vovede5084.hex", true, 0, "/update", "vovede5084.hex"},
      {"absolute path", "/", "/home/user/m.vyr1", true, 0, "/home/user", "m.vyr1"},
      {"dot components", "/update", "./x.hex", true, 0, "/update", "x.hex"},
      {"dot-dot refused", "/update", "../update/x.hex", false, 553, "", ""},
      {"outside the two folders", "/home", "x.hex", false, 550, "", ""},
      {"a folder, not a file", "/update", "/update/", false, 553, "", ""},
      {"backslash in the name", "/update", "a\\b.hex", false, 553, "", ""},
      {"NUL in the name", "/update", "good.hex\0bad"s, false, 553, "", ""},
      {"NUL alone", "/update", "\0"s, false, 553, "", ""},
      {"no name", "/update", "", false, 501, "", ""},
  };
  for (const UploadRow& row : rows) {
    const vctl::FtpPathCheck r = vctl::resolveFtpUpload(row.cwd, row.arg);
    EXPECT_EQ(r.ok, row.ok) << row.name;
    if (row.ok) {
      EXPECT_EQ(r.folder, row.folder) << row.name;
      EXPECT_EQ(r.fileName, row.fileName) << row.name;
    } else {
      EXPECT_EQ(r.code, row.code) << row.name;
      EXPECT_FALSE(r.message.empty()) << row.name;
    }
  }
}

}  // namespace
