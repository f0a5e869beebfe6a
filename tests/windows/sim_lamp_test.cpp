// kvdlg32.dll of the simulation: the lamp class KVDLG_LEDWindowClass exists
// while the library is loaded, a lamp in a dialog keeps the state that
// CheckDlgButton gives it and shows three different looks, and the about
// box comes up under the given title.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "motionlib/motion_library.h"
#include "support/message_box_answerer.h"
#include "support/scratch_folder.h"
#include "support/stack_call.h"

using message_box_answerer::MessageBoxAnswerer;
using scratch_folder::windowsPath;
using stack_call::callMeasuringStack;
using stack_call::StackArguments;

namespace {

const char kLampClass[] = "KVDLG_LEDWindowClass";
const int kLampId = 3200;

HMODULE loadDialogsLibrary() {
  return LoadLibraryA(windowsPath(SIM_STATION_DIR "/kvdlg32.dll").c_str());
}

bool lampClassExists() {
  WNDCLASSEXA found = {};
  found.cbSize = sizeof found;
  // Looks the class up under the exe's own instance: a class the DLL registered as global is found
  // under any instance, which is what lets the exe's dialogs create lamps by name.
  return GetClassInfoExA(GetModuleHandleA(nullptr), kLampClass, &found) != 0;
}

// An in-memory dialog template: one lamp of 12 x 12 dialog units, as the
// BRK-320 dialog holds them.
std::vector<WORD> lampDialogTemplate() {
  std::vector<WORD> t;
  auto dword = [&t](DWORD v) {
    t.push_back(LOWORD(v));
    t.push_back(HIWORD(v));
  };
  // Each char is widened to one WORD, which gives UTF-16 for ASCII text as the template format
  // needs, and a zero word ends the string.
  auto text = [&t](const char* s) {
    while (*s) t.push_back(static_cast<WORD>(*s++));
    t.push_back(0);
  };
  dword(WS_POPUP | WS_CAPTION);  // style
  dword(0);                      // extended style
  t.push_back(1);                // one control
  // The dialog's x, y, width and height in dialog units.
  t.push_back(0), t.push_back(0), t.push_back(100), t.push_back(60);
  t.push_back(0);  // no menu
  t.push_back(0);  // default class
  text("Lamps");
  // The header so far is 2 style + 2 extended-style + 1 count + 4 coordinates + menu + class + 6
  // words for "Lamps" with its terminator = 17 words; that is odd, so one zero word is added,
  // counting on the vector's own storage starting on a DWORD boundary.
  if (t.size() % 2) t.push_back(0);  // controls start on a DWORD boundary
  dword(WS_CHILD | WS_VISIBLE | 0x20);
  dword(0);
  // The lamp sits at (24, 20) and is 12 x 12 dialog units; its id is written as one WORD, which
  // 3200 fits.
  t.push_back(24), t.push_back(20), t.push_back(12), t.push_back(12);
  t.push_back(kLampId);
  text(kLampClass);
  t.push_back(0);  // no title
  t.push_back(0);  // no creation data
  return t;
}

// Returns FALSE for every message, so default dialog processing handles everything.
INT_PTR CALLBACK quietDialog(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

HWND createLampDialog() {
  std::vector<WORD> dialogTemplate = lampDialogTemplate();
  return CreateDialogIndirectParamA(GetModuleHandleA(nullptr),
                                    reinterpret_cast<const DLGTEMPLATE*>(dialogTemplate.data()),
                                    nullptr, quietDialog, 0);
}

TEST(SimLamp, ClassIsThereWhileTheLibraryIsLoaded) {
  // This holds only if nothing earlier in this process has loaded kvdlg32.dll and left it loaded;
  // the other tests here load it and never call FreeLibrary.
  EXPECT_FALSE(lampClassExists());
  HMODULE library = loadDialogsLibrary();
  ASSERT_NE(library, nullptr) << GetLastError();
  EXPECT_TRUE(lampClassExists()) << "a global class, usable by the exe's dialogs";
  ASSERT_TRUE(FreeLibrary(library));
  // Once the load count is back to zero, the class must be gone as well.
  EXPECT_FALSE(lampClassExists()) << "unregistered when the library is unloaded";
}

TEST(SimLamp, KeepsTheStateCheckDlgButtonGives) {
  ASSERT_NE(loadDialogsLibrary(), nullptr) << GetLastError();
  HWND dialog = createLampDialog();
  ASSERT_NE(dialog, nullptr) << GetLastError();
  ASSERT_NE(GetDlgItem(dialog, kLampId), nullptr);
  EXPECT_EQ(IsDlgButtonChecked(dialog, kLampId), 0u) << "initial state";
  struct Step {
    UINT set;
    UINT expected;
  } steps[] = {{1, 1}, {2, 2}, {2, 2}, {1, 1},
               {0, 0}, {2, 2}, {7, 2} /* not a lamp state: ignored */};
  // CheckDlgButton delivers each state to the lamp and IsDlgButtonChecked reads it back. The
  // repeated 2 checks that setting the same state twice is accepted, and 7 must leave the earlier
  // 2 in place.
  for (const Step& step : steps) {
    EXPECT_TRUE(CheckDlgButton(dialog, kLampId, step.set));
    EXPECT_EQ(IsDlgButtonChecked(dialog, kLampId), step.expected) << "after setting " << step.set;
  }
  DestroyWindow(dialog);
}

// The colour at the lamp's centre when it paints itself into a bitmap.
COLORREF centreColour(HWND lamp) {
  RECT client;
  GetClientRect(lamp, &client);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = client.right;
  // A negative height makes a top-down DIB the same size in pixels as the lamp's client area.
  info.bmiHeader.biHeight = -client.bottom;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // WM_PRINTCLIENT makes the lamp draw into this memory DC. The colour can therefore be read even
  // though the dialog, created without WS_VISIBLE, is never shown.
  SendMessageA(lamp, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  COLORREF colour = GetPixel(dc, client.right / 2, client.bottom / 2);
  // The bitmap is selected out before DeleteObject, because GDI does not delete a bitmap while it
  // is selected into a DC.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return colour;
}

TEST(SimLamp, ShowsGreyGreenAndRed) {
  ASSERT_NE(loadDialogsLibrary(), nullptr) << GetLastError();
  HWND dialog = createLampDialog();
  ASSERT_NE(dialog, nullptr);
  HWND lamp = GetDlgItem(dialog, kLampId);
  RECT client;
  GetClientRect(lamp, &client);
  EXPECT_GT(client.right, 8);
  EXPECT_GT(client.bottom, 8);

  COLORREF initial = centreColour(lamp);
  CheckDlgButton(dialog, kLampId, 1);
  COLORREF pass = centreColour(lamp);
  CheckDlgButton(dialog, kLampId, 2);
  COLORREF fail = centreColour(lamp);
  DestroyWindow(dialog);

  // Grey means all three channels are equal. Green and red need the named channel above 128 and
  // the other two below 64.
  EXPECT_TRUE(GetRValue(initial) == GetGValue(initial) && GetGValue(initial) == GetBValue(initial))
      << "grey, got " << std::hex << initial;
  EXPECT_TRUE(GetGValue(pass) > 128 && GetRValue(pass) < 64 && GetBValue(pass) < 64)
      << "green, got " << std::hex << pass;
  EXPECT_TRUE(GetRValue(fail) > 128 && GetGValue(fail) < 64 && GetBValue(fail) < 64)
      << "red, got " << std::hex << fail;
}

TEST(SimAboutBox, ShowsTheLibraryUnderTheGivenTitle) {
  HMODULE library = loadDialogsLibrary();
  ASSERT_NE(library, nullptr) << GetLastError();
  FARPROC aboutBox = GetProcAddress(library, "KVDLG_AboutBox");
  ASSERT_NE(aboutBox, nullptr);
  // Set up before the call, it waits for a box captioned with this title and answers it with IDOK.
  MessageBoxAnswerer operatorAnswers("VYR-ETH Production Tests", IDOK);
  const char title[] = "VYR-ETH Production Tests";
  int32_t result = -1;
  // The entry is given a null pointer, the title and 0. callMeasuringStack stores the entry's
  // return value in result, and a nonzero return from it is reported as an unbalanced stack.
  EXPECT_EQ(callMeasuringStack(
                aboutBox, StackArguments().pointer(nullptr).pointer(title).integer(0), &result),
            0)
      << "stack left unbalanced";
  ASSERT_TRUE(operatorAnswers.wait()) << "no box captioned with the title";
  EXPECT_EQ(result, 0);
  EXPECT_NE(operatorAnswers.text().find("simulation"), std::string::npos) << operatorAnswers.text();
  EXPECT_NE(operatorAnswers.text().find("version 1.0.0"), std::string::npos)
      << operatorAnswers.text();
  // Typed as the station calls it.
  MessageBoxAnswerer again("VYR-ETH Production Tests", IDOK);
  // The same export called through the KVDLG_AboutBoxEntry type the station uses, so that declared
  // signature gets exercised too.
  reinterpret_cast<KVDLG_AboutBoxEntry>(reinterpret_cast<void*>(aboutBox))(nullptr, title, 0);
  EXPECT_TRUE(again.wait());
}

}  // namespace
