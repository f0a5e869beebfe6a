// The BRK-320 board test dialog on the real Win32 API under Wine: built from
// its template, the report box it makes, and what a press of an axis button
// does through the motion library's entry table (here a recording stand-in
// controller) to the report and the lamps.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "motionlib/motion_library.h"
#include "production/brk320_dialog.h"
#include "res/resource.h"
#include "state/app_state.h"
#include "support/box_watcher.h"
#include "support/station_window.h"
#include "support/dialog_layout.h"
#include "support/production_dialogs.h"
#include "support/scratch_folder.h"
#include "support/shown_box.h"

using box_watcher::BoxWatcher;
using dialog_layout::classOf;
using dialog_layout::ControlRow;
using dialog_layout::expectControls;
using dialog_layout::expectDialogFrame;
using dialog_layout::textOf;
using production_dialogs::click;
using production_dialogs::focusedControlId;
using production_dialogs::kLampClass;
using production_dialogs::kTypeMask;
using production_dialogs::ModalRun;
using production_dialogs::pressCloseBox;
using production_dialogs::pressEscape;
using production_dialogs::provideLampClass;
using production_dialogs::runModal;
using production_dialogs::waitUntilClosed;
using scratch_folder::ScratchFile;
using shown_box::SeenBox;
using station_window::createQuietMainWindow;
using station_window::RecordWindow;

namespace {

// The modal tests find the dialog by this caption, and the frame check expects it.
constexpr char kCaption[] = "BRK-320 Interconnect Board Test";

// A controller behind the API entry table: every axis moves exactly as told
// and shows all four opto inputs, except the axes named in the masks (bit n
// for axis n). Each call is logged.
struct StandInController {
  // Returned by KVOpen, so a press that works ends with "KVClose 5".
  int32_t openResult = 5;
  // Axes whose bit is set get 0 in word 3 of their configuration; 1u << 4 rejects axis 4.
  uint32_t rejectedAxes = 0;
  // Moves on axes with their bit set change the position but not the encoder.
  uint32_t encoderOffAxes = 0;
  // One position and one encoder are shared by all axes; SetPosition and SetAuxEncPos reset them
  // before a test uses them.
  double position = 0.0;
  double encoder = 0.0;
  // Counts KVWait calls; a healthy press of axis 3 makes four.
  int waits = 0;
  std::vector<std::string> calls;
};
// The entry functions take no context, so they share this one global; installStandInController
// resets it.
StandInController controller;

int32_t WINAPI standInOpen(int32_t id, int32_t mode, const char* name) {
  controller.calls.push_back("KVOpen " + std::to_string(id) + " " + std::to_string(mode) + " \"" +
                             name + "\"");
  return controller.openResult;
}
int32_t WINAPI standInClose(int32_t handle) {
  controller.calls.push_back("KVClose " + std::to_string(handle));
  return 0;
}
// words[0] is the size the caller puts in the record, 104 for a press; word 3 is 0x2 for an
// accepted axis and 0 for a rejected one.
int32_t WINAPI standInAxisConfiguration(int32_t, uint32_t axis, void* record) {
  uint32_t* words = static_cast<uint32_t*>(record);
  controller.calls.push_back("KVGetAxisConfiguration size " + std::to_string(words[0]));
  words[3] = (controller.rejectedAxes >> axis) & 1 ? 0x0 : 0x2;
  return 0;
}
int32_t WINAPI standInEnable(int32_t, uint32_t, int32_t enable) {
  controller.calls.push_back("KVEnableAxis " + std::to_string(enable));
  return 0;
}
int32_t WINAPI standInSetPosition(int32_t, uint32_t, double position) {
  controller.position = position;
  return 0;
}
int32_t WINAPI standInSetAuxEncPos(int32_t, uint32_t, double position) {
  controller.encoder = position;
  return 0;
}
int32_t WINAPI standInMove(int32_t, uint32_t axis, double distance) {
  controller.position += distance;
  if (!((controller.encoderOffAxes >> axis) & 1)) controller.encoder += distance;
  return 0;
}
// Every move reaches its target at once, so no wait loop runs more than once.
int32_t WINAPI standInIsAtTarget(int32_t, uint32_t, double) { return 1; }
int32_t WINAPI standInGetPosition(int32_t, uint32_t, double* position) {
  *position = controller.position;
  return 0;
}
int32_t WINAPI standInGetAuxEncPos(int32_t, uint32_t, double* position) {
  *position = controller.encoder;
  return 0;
}
int32_t WINAPI standInWait(int32_t, double) {
  ++controller.waits;
  return 0;
}
// All status bits set, so every decoded flag reads 1 and all four opto inputs pass.
uint32_t WINAPI standInGetStatus(int32_t, uint32_t) { return 0xFFFFFFFFu; }
int32_t WINAPI standInDecodeStatus(int32_t, uint32_t status, int32_t flag) {
  return (status >> flag) & 1;
}

// apiEntries is a global table, so this also sets the entries for every later test in the program;
// each call also clears the call log.
void installStandInController() {
  controller = StandInController();
  apiEntries.KVOpen = standInOpen;
  apiEntries.KVClose = standInClose;
  apiEntries.KVGetAxisConfiguration = standInAxisConfiguration;
  apiEntries.KVEnableAxis = standInEnable;
  apiEntries.KVSetPosition = standInSetPosition;
  apiEntries.KVSetAuxEncPos = standInSetAuxEncPos;
  apiEntries.KVMoveRelative = standInMove;
  apiEntries.KVIsAtTarget = standInIsAtTarget;
  apiEntries.KVGetPositionEx = standInGetPosition;
  apiEntries.KVGetAuxEncPosEx = standInGetAuxEncPos;
  apiEntries.KVWait = standInWait;
  apiEntries.KVGetStatus = standInGetStatus;
  apiEntries.KVDecodeStatus = standInDecodeStatus;
}

// The aux check box is clear, so the encoder lines read "skipped"; index 14 is the axis digit,
// which another test replaces to get axis 2's report.
const char kHealthyAxis3Report[] =
    "Testing axis #3\r\n"
    "  Position Tests\r\n"
    "    position:  12345 pass\r\n"
    "    encoder:   12345 skipped\r\n"
    "    position: -12345 pass\r\n"
    "    encoder:  -12345 skipped\r\n"
    "  Opto Input Tests\r\n"
    "    Limit +:         pass\r\n"
    "    Limit -:         pass\r\n"
    "    Drive Fault:     pass\r\n"
    "    Coarse Home:     pass\r\n";

// The report lives in control 3301; text beyond 4095 characters would be cut off.
std::string reportOf(HWND dialog) {
  char text[4096] = {};
  GetDlgItemTextA(dialog, 3301, text, sizeof text);
  return text;
}

// Lamps are 3200 to 3207 for axes 1 to 8, so axis 3 reads 3202; the checked state reads 0
// untested, 1 pass and 2 fail.
UINT lampOf(HWND dialog, int axis) { return IsDlgButtonChecked(dialog, 3199 + axis); }

// The dialog made from its template without a modal loop, owned by a window
// that carries a station record.
class Brk320Dialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // Returns where the lamp class came from, printed for the log; an empty result means no lamp
    // class could be provided.
    const std::string lamps = provideLampClass();
    ASSERT_FALSE(lamps.empty()) << "kvdlg32.dll loaded but registered no lamp class";
    std::cout << "lamp class from " << lamps << "\n";
    installStandInController();
    owner_.state().options.controllerId = 17;
    // A modeless dialog, so the tests press buttons on their own thread without a message loop.
    dialog_ = CreateDialogParamA(GetModuleHandleA(nullptr), "BRK320Dialog", owner_.hwnd(),
                                 brk320DialogProc, 0);
    ASSERT_NE(dialog_, nullptr) << "error " << GetLastError();
  }
  void TearDown() override {
    if (dialog_ != nullptr) DestroyWindow(dialog_);
  }
  // Axis buttons are 3100 to 3107, axis n being 3099 + n; the checks right after a press rely on
  // it having been handled by then.
  void press(int axis) { click(dialog_, 3099 + axis); }

  // Declared before owner_, so the settings file's path exists when the owner is built.
  ScratchFile settings_;
  RecordWindow owner_{settings_.path()};
  HWND dialog_ = nullptr;
};

TEST_F(Brk320Dialog, IsBuiltFromItsTemplate) {
  expectDialogFrame(dialog_, kCaption, 240, 320);
  // Lamp rows are compared on every style bit, the other rows only on the bits their mask keeps.
  const DWORD lamp = WS_CHILD | WS_VISIBLE | 0x20;
  const DWORD push = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON;
  const DWORD typeMask = WS_CHILD | WS_VISIBLE | kTypeMask;
  const std::vector<ControlRow> rows = {
      {3200, kLampClass, "", 24, 20, 12, 12, lamp, 0xFFFFFFFF},
      {3201, kLampClass, "", 124, 20, 12, 12, lamp, 0xFFFFFFFF},
      {3202, kLampClass, "", 24, 50, 12, 12, lamp, 0xFFFFFFFF},
      {3203, kLampClass, "", 124, 50, 12, 12, lamp, 0xFFFFFFFF},
      {3204, kLampClass, "", 24, 80, 12, 12, lamp, 0xFFFFFFFF},
      {3205, kLampClass, "", 124, 80, 12, 12, lamp, 0xFFFFFFFF},
      {3206, kLampClass, "", 24, 110, 12, 12, lamp, 0xFFFFFFFF},
      {3207, kLampClass, "", 124, 110, 12, 12, lamp, 0xFFFFFFFF},
      {3100, "Button", "Axis 1 (J1)", 40, 12, 60, 24, push, typeMask},
      {3101, "Button", "Axis 2 (J2)", 140, 12, 60, 24, push, typeMask},
      {3102, "Button", "Axis 3 (J3)", 40, 42, 60, 24, push, typeMask},
      {3103, "Button", "Axis 4 (J4)", 140, 42, 60, 24, push, typeMask},
      {3104, "Button", "Axis 5 (J5)", 40, 72, 60, 24, push, typeMask},
      {3105, "Button", "Axis 6 (J6)", 140, 72, 60, 24, push, typeMask},
      {3106, "Button", "Axis 7 (J7)", 40, 102, 60, 24, push, typeMask},
      {3107, "Button", "Axis 8 (J8)", 140, 102, 60, 24, push, typeMask},
      {3300, "Button", " Include Aux encoder tests", 15, 136, 100, 10,
       WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, typeMask},
      {-1, "Static",
       "Connect the stepper test box to the BRK320 connector (J1 - J8) and follow "
       "prompts.",
       15, 270, 210, 20, WS_CHILD | WS_VISIBLE | SS_LEFT, typeMask},
      {IDOK, "Button", "OK", 95, 300, 50, 14, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, typeMask},
  };
  expectControls(dialog_, rows);
  // All lamps start untested and the aux check box starts clear.
  for (int axis = 1; axis <= 8; ++axis) EXPECT_EQ(lampOf(dialog_, axis), 0u) << "axis " << axis;
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 3300), 0u);
}

// The report box is not among the template's controls; the dialog makes it itself when it opens.
TEST_F(Brk320Dialog, ReportBoxIsMadeWhenTheDialogOpens) {
  HWND box = GetDlgItem(dialog_, 3301);
  ASSERT_NE(box, nullptr);
  EXPECT_STRCASEEQ(classOf(box).c_str(), "Edit");
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(box, GWL_STYLE)), 0x50201144u);
  EXPECT_EQ(GetWindowLongA(box, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, WS_EX_CLIENTEDGE);
  EXPECT_EQ(textOf(box), "");
  RECT place;
  GetWindowRect(box, &place);
  // Converts the screen rectangle into the dialog's client coordinates, where the expected place
  // is given.
  MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&place), 2);
  EXPECT_EQ(place.left, 20);
  EXPECT_EQ(place.top, 250);
  EXPECT_EQ(place.right - place.left, 325);
  EXPECT_EQ(place.bottom - place.top, 180);

  LOGFONTA font = {};
  ASSERT_NE(
      GetObjectA(reinterpret_cast<HFONT>(SendMessageA(box, WM_GETFONT, 0, 0)), sizeof font, &font),
      0);
  // memcmp compares the whole structure, so every field other than the three set here must be
  // zero.
  LOGFONTA expected = {};
  expected.lfHeight = 14;
  expected.lfWeight = 300;
  expected.lfPitchAndFamily = 0x21;
  EXPECT_EQ(memcmp(&font, &expected, sizeof font), 0)
      << "height " << font.lfHeight << " weight " << font.lfWeight << " pitch "
      << int(font.lfPitchAndFamily) << " face \"" << font.lfFaceName << "\"";
}

TEST_F(Brk320Dialog, HealthyAxisPassesWithOneHandleForThePress) {
  press(3);
  EXPECT_EQ(reportOf(dialog_), kHealthyAxis3Report);
  for (int axis = 1; axis <= 8; ++axis)
    EXPECT_EQ(lampOf(dialog_, axis), axis == 3 ? 1u : 0u) << "axis " << axis;
  // The ASSERT guards the index used on the next lines.
  ASSERT_GE(controller.calls.size(), 2u);
  // The controller id from the owner's record goes first, with mode 2 and an empty name.
  EXPECT_EQ(controller.calls.front(), "KVOpen 17 2 \"\"");
  EXPECT_EQ(controller.calls[1], "KVGetAxisConfiguration size 104");
  // One handle is opened and closed per press.
  EXPECT_EQ(controller.calls.back(), "KVClose 5");
  EXPECT_EQ(controller.waits, 4);
}

struct PressRow {
  const char* name;
  uint32_t rejectedAxes;
  uint32_t encoderOffAxes;
  bool includeAux;
  const char* reportStart;
  UINT lamp;
};

// Each row starts from a fresh controller and sets the aux check box; an encoder that does not
// follow is only a failure when the box is checked.
TEST_F(Brk320Dialog, LampShowsTheResultOfEachPress) {
  const PressRow rows[] = {
      {"healthy axis", 0, 0, false, "Testing axis #4\r\n", 1},
      {"encoder off, check box clear: skipped", 0, 1u << 4, false, "Testing axis #4\r\n", 1},
      {"encoder off, check box set: fails", 0, 1u << 4, true, "Testing axis #4\r\n", 2},
      {"axis rejected by the configuration shows fail", 1u << 4, 0, true,
       "Invalid axis number(4) or type\r\n", 2},
  };
  for (const PressRow& row : rows) {
    installStandInController();
    controller.rejectedAxes = row.rejectedAxes;
    controller.encoderOffAxes = row.encoderOffAxes;
    // A pass lamp from the previous row must be overwritten by this row's result, so rows 3 and 4
    // also show a pass turning into a fail.
    CheckDlgButton(dialog_, 3300, row.includeAux ? BST_CHECKED : BST_UNCHECKED);
    press(4);
    EXPECT_EQ(reportOf(dialog_).rfind(row.reportStart, 0), 0u) << row.name << ":\n"
                                                               << reportOf(dialog_);
    EXPECT_EQ(lampOf(dialog_, 4), row.lamp) << row.name;
    EXPECT_EQ(controller.calls.back(), "KVClose 5") << row.name;
  }
  // After the last row the report holds only the invalid-axis line: each press replaces the report
  // rather than adding to it.
  EXPECT_EQ(reportOf(dialog_), "Invalid axis number(4) or type\r\n") << "only the invalid line";
}

// Axis 2 is rejected, axis 1 is not; lamps keep their own results while the report follows the
// latest press.
TEST_F(Brk320Dialog, LampsKeepTheirResultsAndTheReportShowsTheLatestTest) {
  controller.rejectedAxes = 1u << 2;
  press(1);
  press(2);
  EXPECT_EQ(lampOf(dialog_, 1), 1u);
  EXPECT_EQ(lampOf(dialog_, 2), 2u);
  EXPECT_EQ(reportOf(dialog_), "Invalid axis number(2) or type\r\n");
  controller.rejectedAxes = 0;
  press(2);
  EXPECT_EQ(lampOf(dialog_, 2), 1u);
  // Replacing the character at index 14, the axis digit, turns the axis-3 report into the one for
  // axis 2.
  EXPECT_EQ(reportOf(dialog_), std::string(kHealthyAxis3Report).replace(14, 1, "2"));
}

// The id is taken from the record at each press, so changing it between presses changes the next
// KVOpen.
TEST_F(Brk320Dialog, ControllerIdIsReadAgainOnEveryPress) {
  press(1);
  owner_.state().options.controllerId = 3;
  press(1);
  std::vector<std::string> opens;
  for (const std::string& call : controller.calls)
    if (call.rfind("KVOpen", 0) == 0) opens.push_back(call);
  EXPECT_EQ(opens, (std::vector<std::string>{"KVOpen 17 2 \"\"", "KVOpen 3 2 \"\""}));
}

struct OpenRow {
  const char* name;
  uint32_t openResult;
  const char* message;  // nullptr: the handle is good
};

// A press whose controller cannot be opened shows the box, runs no test and
// sets the lamp to fail, whatever an earlier board showed there: each row
// starts from a pass on the lamp. The handle is the low 16 bits of what
// KVOpen returns, taken as signed.
TEST_F(Brk320Dialog, FailedOpenShowsItsBoxAndTheLampFails) {
  // Worked rows: 0xFFFFFFF6 has low half 0xFFF6, which is -10; 0x00050000 has low half 0;
  // 0x0001FFFF gives -1; 0x12340007 gives 7, a good handle closed as "KVClose 7".
  const OpenRow rows[] = {
      {"zero", 0x00000000u, "Unable to open KVAPI handle to controller, error: 0"},
      {"negative error", 0xFFFFFFF6u, "Unable to open KVAPI handle to controller, error: -10"},
      {"low half zero", 0x00050000u, "Unable to open KVAPI handle to controller, error: 0"},
      {"low half negative", 0x0001FFFFu, "Unable to open KVAPI handle to controller, error: -1"},
      {"high half ignored", 0x12340007u, nullptr},
  };
  for (const OpenRow& row : rows) {
    // Every row starts from a fresh pass on lamp 6 and an empty call log.
    controller.openResult = 5;
    press(6);  // the pass of an earlier board
    ASSERT_EQ(lampOf(dialog_, 6), 1u) << row.name;
    controller.calls.clear();
    controller.openResult = static_cast<int32_t>(row.openResult);
    if (row.message != nullptr) {
      std::vector<SeenBox> boxes;
      {
        // The watcher is scoped to this press, so it answers only the box from this failed open.
        BoxWatcher operatorAnswers({"Error"});
        press(6);
        boxes = operatorAnswers.seen();
      }
      ASSERT_EQ(boxes.size(), 1u) << row.name << ": one \"Error\" box";
      EXPECT_EQ(boxes[0].text, row.message) << row.name;
      EXPECT_EQ(boxes[0].owner, dialog_) << row.name;
      EXPECT_EQ(boxes[0].style, UINT(MB_ICONERROR | MB_OK)) << row.name;
      // After a failed open nothing else is called, not even KVClose.
      EXPECT_EQ(controller.calls, std::vector<std::string>{"KVOpen 17 2 \"\""}) << row.name;
      EXPECT_EQ(lampOf(dialog_, 6), 2u) << row.name << ": not tested, so not a pass";
      EXPECT_EQ(reportOf(dialog_).rfind("Testing axis #6\r\n", 0), 0u)
          << row.name << ": the report of the earlier test stays";
      for (int axis = 1; axis <= 8; ++axis) {
        if (axis != 6) {
          EXPECT_EQ(lampOf(dialog_, axis), 0u) << row.name << ": axis " << axis;
        }
      }
    } else {
      press(6);
      EXPECT_EQ(controller.calls.back(), "KVClose 7") << row.name;
      EXPECT_EQ(lampOf(dialog_, 6), 1u) << row.name;
    }
  }
}

// The modal dialog as the menu command opens it, worked by an operator.
class Brk320Modal : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(provideLampClass().empty());
    // The dialog itself is opened inside each test through runModal.
    installStandInController();
  }
  ScratchFile settings_;
  RecordWindow owner_{settings_.path()};
};

struct CloseRow {
  const char* name;
  void (*close)(HWND);
};

// OK, Escape and the close box all end the dialog with result 1.
TEST_F(Brk320Modal, OkEscapeAndCloseBoxEndItWithResultOne) {
  const CloseRow rows[] = {
      {"OK", [](HWND dialog) { click(dialog, IDOK); }},
      {"Escape", pressEscape},
      {"close box", pressCloseBox},
  };
  for (const CloseRow& row : rows) {
    int focus = 0;
    // The first function opens the dialog and blocks until it ends; the second works the dialog
    // once it is found by its caption, and run.result holds what the first returned.
    const ModalRun run = runModal(
        kCaption,
        [&] {
          return DialogBoxParamA(GetModuleHandleA(nullptr), "BRK320Dialog", owner_.hwnd(),
                                 brk320DialogProc, 0);
        },
        [&](HWND dialog) {
          // Focus is read before anything is pressed, so it is where the dialog put it on opening.
          focus = focusedControlId(dialog);
          row.close(dialog);
          EXPECT_TRUE(waitUntilClosed(dialog)) << row.name;
        });
    ASSERT_TRUE(run.found) << row.name;
    EXPECT_EQ(run.result, 1) << row.name;
    EXPECT_EQ(focus, IDOK) << row.name << ": focus starts on OK";
  }
}

// The menu command keeps the main window busy for at least half a second after the dialog closes.
TEST(Brk320Command, MenuCommandPausesHalfASecondAfterTheDialog) {
  ASSERT_FALSE(provideLampClass().empty());
  installStandInController();
  HWND window = createQuietMainWindow();
  ASSERT_NE(window, nullptr);
  using Clock = std::chrono::steady_clock;
  Clock::time_point closed;
  UINT lamp = 0;
  std::string report;
  const ModalRun run = runModal(
      kCaption,
      [&] {
        SendMessageA(window, WM_COMMAND, IDM_BRK320_TEST, 0);
        // The command's own result is not used; runModal needs a value to return.
        return INT_PTR(0);
      },
      [&](HWND dialog) {
        // 3102 is axis 3's button, so the report matches kHealthyAxis3Report.
        click(dialog, 3102);
        lamp = lampOf(dialog, 3);
        report = reportOf(dialog);
        click(dialog, IDOK);
        // Stamped right after the close is pressed; runModal returns only after SendMessageA does,
        // so the difference measured below covers the pause.
        closed = Clock::now();
      });
  const auto pause = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - closed);
  DestroyWindow(window);
  ASSERT_TRUE(run.found);
  EXPECT_EQ(lamp, 1u);
  EXPECT_EQ(report, kHealthyAxis3Report);
  EXPECT_GE(pause.count(), 500 - 2) << "500 ms after the dialog closes (2 ms clock step)";
}

}  // namespace
