// The common file-open dialog as the station has always set it up: the
// full structure of the 32-bit dialog (88 bytes), a 260-character name
// buffer, filter index 1, the default title, and only "path must exist" and
// "file must exist".
#include "maintenance/file_open_dialog.h"

#include <commdlg.h>

#include <cstdlib>

namespace {

constexpr DWORD kOpenFileNameSize = 88;
static_assert(sizeof(OPENFILENAMEA) == kOpenFileNameSize, "the full 32-bit structure");

}  // namespace

std::optional<ChosenFile> chooseExistingFile(HWND mainWindow, const char* filter,
                                             const char* initialFolder) {
  char path[MAX_PATH] = {};
  OPENFILENAMEA dialog = {};
  dialog.lStructSize = kOpenFileNameSize;
  dialog.hwndOwner = mainWindow;
  dialog.lpstrFilter = filter;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = path;
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrInitialDir = initialFolder;
  dialog.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  if (GetOpenFileNameA(&dialog) == 0) return std::nullopt;

  // Each part gets room for the whole path, so no part of a chosen path can
  // outgrow its buffer.
  char drive[MAX_PATH], folder[MAX_PATH], baseName[MAX_PATH], extension[MAX_PATH];
  _splitpath(path, drive, folder, baseName, extension);
  return ChosenFile{std::string(drive) + folder, std::string(baseName) + extension};
}
