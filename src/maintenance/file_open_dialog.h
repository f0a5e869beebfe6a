// The file-open dialog of the image transfer and the file loaders, and the
// split of the chosen path into its folder and file name.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

struct ChosenFile {
  std::string folder;    // drive and folder, ending with a backslash
  std::string fileName;  // base name and extension
};

// Shows the dialog owned by the main window, starting in initialFolder with
// an empty name and the first filter selected. `filter` is a list of
// zero-terminated description/pattern texts ended by an extra zero.
// Nothing when the operator cancels or the dialog fails.
std::optional<ChosenFile> chooseExistingFile(HWND mainWindow, const char* filter,
                                             const char* initialFolder);
