// Plays the operator at the file-open dialog from a second thread: waits for
// the dialog of this process, notes the folder it opened in, the name it
// proposed and the filter selected, then either types a full path and
// presses Open or presses Cancel.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

namespace file_dialog_driver {

struct DialogView {
  bool found = false;
  std::string caption;
  std::string folder;      // the folder it opened in
  std::string fileName;    // the name box at the start
  std::string filter;      // the selected file type
  std::string filterList;  // every file type, separated by "|"
  bool refused = false;    // the chosen path did not close the dialog
};

class FileDialogDriver {
 public:
  // An empty path presses Cancel.
  explicit FileDialogDriver(std::string pathToChoose, DWORD timeoutMs = 10000);
  ~FileDialogDriver();
  FileDialogDriver(const FileDialogDriver&) = delete;
  FileDialogDriver& operator=(const FileDialogDriver&) = delete;

  // Waits for the driving thread; what it saw of the dialog.
  const DialogView& view();
  // Stops looking for a dialog (one that appears later is left alone).
  const DialogView& finish();

 private:
  void run(DWORD timeoutMs);

  std::string path_;
  std::atomic<bool> stop_{false};
  DialogView view_;
  std::thread thread_;
};

}  // namespace file_dialog_driver
