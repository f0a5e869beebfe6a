// Checks of a dialog made from its template against the template's table:
// the frame (caption, style, font, client size, place beside its owner) and
// the children in creation order. Positions and sizes are in dialog units.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace dialog_layout {

// One control of a template, in template order; `style` is compared under
// `styleMask`.
struct ControlRow {
  int id;  // -1: a control without an id
  const char* className;
  std::string text;
  int x, y, cx, cy;
  DWORD style;
  DWORD styleMask;
};

std::string classOf(HWND window);
std::string textOf(HWND window);

// The frame of the station's dialogs: modal frame, caption, system menu,
// font 8 pt "MS Sans Serif", a client area of cx by cy.
void expectDialogFrame(HWND dialog, const char* caption, int cx, int cy);

// The dialog's client area starts at (x, y) in its owner's client area.
void expectDialogOrigin(HWND dialog, HWND owner, int x, int y);

// The style of a control to compare with its row; by default the one it
// has now.
using ControlStyle = std::function<DWORD(HWND control)>;

// Compares the dialog's children, in creation order, with the rows (the
// children after the last row are left alone). A combo box's height is not
// compared: its window has the height of its closed field, set by its font,
// while its row gives the height of the open list.
void expectControls(HWND dialog, const std::vector<ControlRow>& rows,
                    const ControlStyle& styleOf = nullptr);

}  // namespace dialog_layout
