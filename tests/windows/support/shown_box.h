// Reading a message box of this process while it is up, the way an operator
// sees it: its caption, text, owner, and its icon and buttons as the MB_
// flags that ask for them. Used by the threads that answer boxes.
#pragma once

#include <windows.h>

#include <string>

namespace shown_box {

struct SeenBox {
  std::string caption;
  std::string text;
  HWND owner = nullptr;
  bool ownerWasVisible = false;
  UINT style = 0;  // the MB_ICON* and button flags the box shows (see shownStyle)
};

// A visible top-level dialog-class window of this process with that
// caption, or null.
HWND findOwnDialog(const char* caption);

// The flags a shown message box was asked for, read from what it shows: its
// icon (MB_ICONERROR, MB_ICONWARNING, MB_ICONINFORMATION, MB_ICONQUESTION or
// none) with its buttons (MB_OK, MB_OKCANCEL, MB_YESNO, MB_YESNOCANCEL;
// MB_TYPEMASK for any other set).
UINT shownStyle(HWND box);

// Everything above of a box that is up.
SeenBox readShownBox(HWND box);

// Loads the system icons a box may show. Call it on the test's thread before
// any box can appear (the box readers' constructors do).
void loadBoxIcons();

}  // namespace shown_box
