// Checks of a dialog against its template's table (see the header).
#include "support/dialog_layout.h"

namespace dialog_layout {

namespace {

// Dialog units mapped as the dialog manager maps a control's position and
// size: each field on its own.
RECT pixels(HWND dialog, int x, int y, int cx, int cy) {
  // The rectangle carries the width and height in right and bottom rather than corners.
  // MapDialogRect scales each field on its own, so right and bottom come back as pixel sizes, not
  // corner positions.
  RECT mapped = {x, y, cx, cy};
  MapDialogRect(dialog, &mapped);
  return mapped;
}

}  // namespace

std::string classOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

std::string textOf(HWND window) {
  char text[512] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

void expectDialogFrame(HWND dialog, const char* caption, int cx, int cy) {
  EXPECT_EQ(textOf(dialog), caption);
  const DWORD style = static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE));
  // Only these bits must be set; any other style bits are allowed.
  const DWORD frame = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  EXPECT_EQ(style & frame, frame) << std::hex << style;
  LOGFONTA font = {};
  GetObjectA(reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0)), sizeof font, &font);
  EXPECT_STREQ(font.lfFaceName, "MS Sans Serif");
  HDC screen = GetDC(nullptr);
  // The expected height is 8 points at the screen's vertical DPI, negated. At 96 DPI, MulDiv(8,
  // 96, 72) rounds 10.67 to 11, so the expected height is -11.
  EXPECT_EQ(font.lfHeight, -MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72));
  ReleaseDC(nullptr, screen);
  // With the origin at 0,0, right and bottom are the client width and height in pixels.
  const RECT size = pixels(dialog, 0, 0, cx, cy);
  RECT client;
  GetClientRect(dialog, &client);
  EXPECT_EQ(client.right, size.right);
  EXPECT_EQ(client.bottom, size.bottom);
}

void expectDialogOrigin(HWND dialog, HWND owner, int x, int y) {
  const RECT expected = pixels(dialog, x, y, 0, 0);
  POINT origin = {0, 0}, ownerOrigin = {0, 0};
  // Both client origins are taken in screen coordinates; their difference is the dialog's place in
  // the owner's client area.
  ClientToScreen(dialog, &origin);
  ClientToScreen(owner, &ownerOrigin);
  EXPECT_EQ(origin.x - ownerOrigin.x, expected.left) << "x " << x << " in the owner's client area";
  EXPECT_EQ(origin.y - ownerOrigin.y, expected.top) << "y " << y << " in the owner's client area";
}

void expectControls(HWND dialog, const std::vector<ControlRow>& rows, const ControlStyle& styleOf) {
  // Children are walked with GW_CHILD and then GW_HWNDNEXT, in step with the rows.
  HWND child = GetWindow(dialog, GW_CHILD);
  for (const ControlRow& row : rows) {
    const std::string name = "control " + std::to_string(row.id) + " \"" + row.text + "\"";
    // The ASSERT returns from this function when the dialog has fewer children than rows, so the
    // later rows go unchecked.
    ASSERT_NE(child, nullptr) << name << " is missing";
    // A row id of -1 is compared as 0xFFFF.
    EXPECT_EQ(GetDlgCtrlID(child), row.id == -1 ? 0xFFFF : row.id) << name;
    EXPECT_STRCASEEQ(classOf(child).c_str(), row.className) << name;
    EXPECT_EQ(textOf(child), row.text) << name;
    const DWORD style =
        styleOf ? styleOf(child) : static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE));
    EXPECT_EQ(style & row.styleMask, row.style) << name << " style 0x" << std::hex << style;
    const RECT expected = pixels(dialog, row.x, row.y, row.cx, row.cy);
    RECT actual;
    GetWindowRect(child, &actual);
    // Both corners of the screen rectangle are turned into dialog client coordinates by passing
    // the RECT as two POINTs.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&actual), 2);
    EXPECT_EQ(actual.left, expected.left) << name;
    EXPECT_EQ(actual.top, expected.top) << name;
    // The width is compared with expected.right because pixels() puts the size there.
    EXPECT_EQ(actual.right - actual.left, expected.right) << name;
    if (lstrcmpiA(row.className, "ComboBox") != 0) {
      EXPECT_EQ(actual.bottom - actual.top, expected.bottom) << name;
    }
    child = GetWindow(child, GW_HWNDNEXT);
  }
}

}  // namespace dialog_layout
