// The station's resources as the program carries them: the menu with every
// item text and id, the accelerators, the icon group, the version resource
// and the manifest; and the main window class and window made from them.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "app/main_window.h"
#include "state/app_state.h"
#include "support/station_window.h"

using station_window::createQuietMainWindow;

namespace {

// An id of 0 marks a separator row; its text is not read.
struct MenuRow {
  UINT id;  // 0: separator
  const char* text;
};

struct PopupRow {
  const char* title;
  std::vector<MenuRow> items;
};

TEST(Resources, MenuHoldsEveryItemInOrder) {
  const PopupRow expected[] = {
      {"&File",
       {{1000, "&Connect Serial Port\tShift+PgUp"},
        {1010, "&Disconnect Serial Port\tShift+PgDn"},
        {0, ""},
        {1020, "E&xit"}}},
      {"&VYR-ETH Production",
       {{1100, "Load Firmware To Ram\t[PMON]"},
        {1110, "Run Firmware From Ram\t[PMON]"},
        {1120, "Copy Firmware From Ram To Flash\t[PMON]"},
        {0, ""},
        {1130, "Load FPGA Image To Ram\t[PMON]"},
        {1140, "Copy FPGA Image From Ram To Flash\t[PMON]"},
        {0, ""},
        {1150, "Digital Pot Adjustment\t[RTEMS]"},
        {1160, "Output Offset Adjustment\t[RTEMS]"},
        {0, ""},
        {1170, "Enable DAC Test\t[RTEMS]"}}},
      {"&BRK Tests", {{1200, "BRK-310 Test\t[RTEMS]"}, {1210, "BRK-320 Test\t[RTEMS]"}}},
      {"&Tools",
       {{1300, "Reset Flash Config Data\t[PMON]"},
        {0, ""},
        {1310, "Load KVCL Macro\t[RTEMS]"},
        {1320, "Load Config File\t[RTEMS]"},
        {1330, "Load FPGA File\t[RTEMS]"},
        {0, ""},
        {1340, "Get RTEMS Version"},
        {0, ""},
        {1350, "&Options..."},
        {1360, "&Serial Port Settings..."}}},
      {"&Help", {{1400, "A&bout..."}}},
  };
  HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), "AppMenu");
  ASSERT_NE(menu, nullptr);
  // Checking the counts first keeps the index loops below within the menu.
  ASSERT_EQ(GetMenuItemCount(menu), 5);
  for (int p = 0; p < 5; ++p) {
    char title[128] = {};
    // Reading by position returns the text with its & marks and tab-separated key hints, so the
    // expected strings carry them too.
    GetMenuStringA(menu, p, title, sizeof title, MF_BYPOSITION);
    EXPECT_STREQ(title, expected[p].title);
    HMENU popup = GetSubMenu(menu, p);
    ASSERT_NE(popup, nullptr) << expected[p].title;
    ASSERT_EQ(GetMenuItemCount(popup), static_cast<int>(expected[p].items.size()))
        << expected[p].title;
    for (size_t i = 0; i < expected[p].items.size(); ++i) {
      const MenuRow& row = expected[p].items[i];
      MENUITEMINFOA info = {};
      info.cbSize = sizeof info;
      info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE;
      // TRUE selects the item by position, matching the loop index.
      ASSERT_TRUE(GetMenuItemInfoA(popup, static_cast<UINT>(i), TRUE, &info));
      if (row.id == 0) {
        // For a separator only the type is checked, not its id or text.
        EXPECT_TRUE(info.fType & MFT_SEPARATOR) << expected[p].title << " item " << i;
        continue;
      }
      char text[128] = {};
      GetMenuStringA(popup, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      EXPECT_EQ(info.wID, row.id) << row.text;
      EXPECT_STREQ(text, row.text);
      // Every item, Enable DAC Test included, must start enabled and without a check mark.
      EXPECT_EQ(info.fState & (MFS_DISABLED | MFS_CHECKED), 0u)
          << row.text << " starts enabled, unchecked";
    }
  }
  DestroyMenu(menu);
}

TEST(Resources, AcceleratorsAreShiftedVirtualKeysInOrder) {
  HACCEL table = LoadAcceleratorsA(GetModuleHandleA(nullptr), "AppAccel");
  ASSERT_NE(table, nullptr);
  ACCEL entries[8];
  // The buffer holds 8, more than the 3 expected, so a table with extra entries shows up as a
  // wrong count rather than being cut to fit.
  ASSERT_EQ(CopyAcceleratorTableA(table, entries, 8), 3);
  const struct {
    WORD key;
    WORD command;
  } expected[] = {{VK_F1, 1100}, {VK_NEXT, 1010}, {VK_PRIOR, 1000}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(entries[i].key, expected[i].key) << i;
    EXPECT_EQ(entries[i].cmd, expected[i].command) << i;
    // The 0x80 bit is masked off before comparing, so only the key flags are checked.
    EXPECT_EQ(entries[i].fVirt & ~0x80, FVIRTKEY | FNOINVERT | FSHIFT) << i;
  }
}

TEST(Resources, IconGroupHasSeveralSizes) {
  HRSRC group = FindResourceA(nullptr, MAKEINTRESOURCEA(400), RT_GROUP_ICON);
  ASSERT_NE(group, nullptr);
  const BYTE* header = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, group)));
  // The group header holds two WORDs before its image count, so the count sits at byte offset 4.
  const WORD count = *reinterpret_cast<const WORD*>(header + 4);
  EXPECT_GE(count, 3) << "icon sizes";
  EXPECT_NE(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(400)), nullptr);
}

TEST(Resources, VersionNamesTheProgram) {
  HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(1), RT_VERSION);
  ASSERT_NE(found, nullptr);
  const DWORD size = SizeofResource(nullptr, found);
  // The resource bytes are copied, giving VerQueryValueA a block of its own to read.
  std::vector<BYTE> block(
      static_cast<const BYTE*>(LockResource(LoadResource(nullptr, found))),
      static_cast<const BYTE*>(LockResource(LoadResource(nullptr, found))) + size);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  // MAKELONG puts its second argument in the high word, so the fixed version reads 4.2.0.160.
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(2, 4));
  EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(160, 0));
  char* description = nullptr;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904B0\\FileDescription",
                             reinterpret_cast<void**>(&description), &length));
  EXPECT_STREQ(description, "VYR ETH Production Test (32-bit)");
}

TEST(Resources, ManifestAsksForCommonControlsSixAsInvoker) {
  // Type 24 is the manifest resource type; the manifest is looked up under id 1.
  HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  ASSERT_NE(found, nullptr);
  const std::string manifest(static_cast<const char*>(LockResource(LoadResource(nullptr, found))),
                             SizeofResource(nullptr, found));
  // Each fragment is matched as a plain substring, so spacing and attribute order matter only
  // within a fragment.
  for (const char* part :
       {"name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
        "level=\"asInvoker\" uiAccess=\"false\"",
        "<description>VYR ETH Production Test.</description>",
        "{e2011457-1546-43c5-a5fe-008deee3d3f0}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
}

// The class is read after the window is made, once it is registered.
TEST(MainWindow, ClassAndWindowAsTheStationMakesThem) {
  HWND window = createQuietMainWindow();
  ASSERT_NE(window, nullptr);
  WNDCLASSEXA info = {};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), "VOVEDEWndClass", &info));
  EXPECT_EQ(info.style, 0u);
  // The class reserves 4 bytes of window data and none for the class.
  EXPECT_EQ(info.cbWndExtra, 4);
  EXPECT_EQ(info.cbClsExtra, 0);
  EXPECT_STREQ(info.lpszMenuName, "AppMenu");
  EXPECT_EQ(info.hCursor, LoadCursorA(nullptr, IDC_ARROW));

  char title[64] = {};
  GetWindowTextA(window, title, sizeof title);
  EXPECT_STREQ(title, "VYR-ETH - Unconnected");
  EXPECT_EQ(GetWindowLongA(window, GWL_STYLE) & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
  RECT r;
  GetWindowRect(window, &r);
  // GetWindowRect measures the outer frame, so 560 × 640 includes the borders, caption and menu.
  EXPECT_EQ(r.right - r.left, 560);
  EXPECT_EQ(r.bottom - r.top, 640);
  EXPECT_NE(GetMenu(window), nullptr);

  // The class background becomes the brush of the loaded background colour.
  const AppState& state = *appStateOf(window);
  EXPECT_EQ(state.backgroundColor, 0x00D0FDFFu);
  // The class's background must be the very brush handle held in the state, not just a brush of
  // the same colour.
  EXPECT_EQ(reinterpret_cast<HBRUSH>(GetClassLongA(window, GCL_HBRBACKGROUND)),
            state.backgroundBrush);
  DestroyWindow(window);
}

}  // namespace
