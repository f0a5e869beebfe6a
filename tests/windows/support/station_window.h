// Test helpers for the station's main window and its files: the window made
// in the test's own process (its record is reachable through the user data),
// a fixture holding one, a plain window carrying a fresh record, the
// station's folder tree, and reading an INI value back.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "state/app_state.h"

namespace station_window {

// Registers the main window class once per process.
void ensureMainWindowClass();

// A hidden main window (WM_CREATE loads the settings of the real path).
HWND createHiddenMainWindow();

// Writes the real settings file so that the next main window finds every
// folder (c:\windows\) and asks nothing, with the given extra lines
// (e.g. "[Serial Port]\r\nPort=2\r\n"); then creates the hidden main
// window.
HWND createQuietMainWindow(const std::string& extraSettings = "");

// A fixture whose test opens the quiet main window (with the given extra
// settings) and reaches its record; the window is destroyed after the test.
class QuietMainWindowTest : public ::testing::Test {
 protected:
  void open(const std::string& extraSettings = "");
  void TearDown() override;

  HWND window_ = nullptr;
  AppState* state_ = nullptr;
};

// A hidden plain window carrying a fresh record whose settings file is the
// given path; destroyed (and the record freed) by the destructor.
class RecordWindow {
 public:
  explicit RecordWindow(const std::string& iniPath);
  ~RecordWindow();
  HWND hwnd() const { return window_; }
  AppState& state() const { return *state_; }

 private:
  HWND window_ = nullptr;
  AppState* state_ = nullptr;
};

std::string iniValue(const std::string& iniPath, const char* section, const char* key);
void makeFolders(const std::vector<std::string>& folders);

// The station's folder tree below a root such as "c:\\zel\\"; without the
// rtems folder when asked.
void makeStationTree(const std::string& root, bool withRtems = true);

}  // namespace station_window
