// The production commands that talk KVCL on the serial line, under Wine with
// the test as the far end of COM2: the DAC offset and digital pot dialogs
// (built from their templates, worked by an operator thread), the DAC test
// pattern's check item and the BRK-310 command after a failed upload.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <atomic>
#include <vector>

#include "production/dac_dialog.h"
#include "production/pot_dialog.h"
#include "res/resource.h"
#include "expect/kvcl_lines.h"
#include "state/app_state.h"
#include "support/far_end.h"
#include "support/message_box_answerer.h"
#include "support/station_window.h"
#include "support/dialog_layout.h"
#include "support/production_dialogs.h"
#include "support/scratch_folder.h"

using dialog_layout::ControlRow;
using dialog_layout::expectControls;
using dialog_layout::expectDialogFrame;
using far_end::FarEnd;
using far_end::farEndPort;
using message_box_answerer::MessageBoxAnswerer;
using production_dialogs::click;
using production_dialogs::focusedControlId;
using production_dialogs::kGroupAndType;
using production_dialogs::kTypeMask;
using production_dialogs::ModalRun;
using production_dialogs::pressCloseBox;
using production_dialogs::pressEscape;
using production_dialogs::runModal;
using production_dialogs::waitUntilClosed;
using scratch_folder::ScratchFile;
using station_window::createQuietMainWindow;
using station_window::RecordWindow;

namespace {

using Clock = std::chrono::steady_clock;
// The station's pauses are Sleep calls: each lasts at least its time, give
// or take the clock's step.
constexpr long long kToleranceMs = 2;

constexpr char kDacCaption[] = "DAC Offset Adjustment";
constexpr char kPotCaption[] = "Digital Pot Adjustment";
using kvcl_lines::potCentreLines;

// Whole milliseconds since start; duration_cast truncates, so 9.9 ms reads as 9. This is one
// reason the pause checks allow kToleranceMs.
long long msSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The radio buttons from 3000 on that are checked.
std::vector<int> checkedRadios(HWND dialog, int count) {
  // Gathers every checked id, not just the first. Comparing the result to {3000} therefore also
  // proves that exactly one button of the group is checked. With count 12, ids 3000 to 3011 are
  // read, and none checked gives an empty vector.
  std::vector<int> checked;
  for (int id = 3000; id < 3000 + count; ++id)
    if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) checked.push_back(id);
  return checked;
}

// ---- templates (no serial line needed) ----

std::vector<ControlRow> stepControls(int groupHeight) {
  const DWORD shown = WS_CHILD | WS_VISIBLE;
  const DWORD mask = shown | kTypeMask;
  return {
      {-1, "Button", "Increment/Decrement", 10, 10, 220, groupHeight, shown | BS_GROUPBOX, mask},
      {-1, "Button", "10 counts", 20, 25, 60, 80, shown | BS_GROUPBOX, mask},
      {3100, "Button", "UP", 30, 40, 40, 24, shown | BS_PUSHBUTTON, mask},
      {3101, "Button", "DOWN", 30, 70, 40, 24, shown | BS_PUSHBUTTON, mask},
      {-1, "Button", "5 counts", 90, 25, 60, 80, shown | BS_GROUPBOX, mask},
      {3102, "Button", "UP", 100, 40, 40, 24, shown | BS_PUSHBUTTON, mask},
      {3103, "Button", "DOWN", 100, 70, 40, 24, shown | BS_PUSHBUTTON, mask},
      {-1, "Button", "1 count", 160, 25, 60, 80, shown | BS_GROUPBOX, mask},
      {3104, "Button", "UP", 170, 40, 40, 24, shown | BS_PUSHBUTTON, mask},
      {3105, "Button", "DOWN", 170, 70, 40, 24, shown | BS_PUSHBUTTON, mask},
  };
}

// Radio buttons, not automatic, four to a row; the first starts the group.
void addRadios(std::vector<ControlRow>& rows, const char* word, int count, int firstRowY) {
  const DWORD shown = WS_CHILD | WS_VISIBLE;
  // Placement worked through: i = 5 lands in column 5 % 4 = 1, so x = 80, and in row 5 / 4 = 1, so
  // y = firstRowY + 20. Twelve axes fill three rows from 165; eight channels fill two rows from
  // 145.
  for (int i = 0; i < count; ++i) {
    rows.push_back({3000 + i, "Button", std::string(word) + " " + std::to_string(i + 1),
                    30 + 50 * (i % 4), firstRowY + 20 * (i / 4), 40, 10,
                    shown | BS_RADIOBUTTON | (i == 0 ? WS_GROUP : 0u), shown | kGroupAndType});
  }
}

// Builds each adjustment dialog modeless from its template, owned by a record window, so its
// layout can be read without a serial port.
class AdjustmentTemplates : public ::testing::Test {
 protected:
  // The selection pointer goes in as the creation parameter, so the dialog procedure sees it at
  // WM_INITDIALOG. Keeping the handle in dialog_ lets TearDown destroy the dialog even when a
  // later assertion fails.
  HWND create(const char* name, DLGPROC procedure, int32_t* selection) {
    dialog_ = CreateDialogParamA(GetModuleHandleA(nullptr), name, owner_.hwnd(), procedure,
                                 reinterpret_cast<LPARAM>(selection));
    return dialog_;
  }
  // TearDown runs before the fixture's members are destroyed, so the dialog goes before its owner
  // window does.
  void TearDown() override {
    if (dialog_ != nullptr) DestroyWindow(dialog_);
  }
  ScratchFile settings_;
  // Members are built in declaration order, so settings_ must stay above owner_. Otherwise owner_
  // would read the path of a file not yet made.
  RecordWindow owner_{settings_.path()};
  HWND dialog_ = nullptr;
};

TEST_F(AdjustmentTemplates, DacDialogIsBuiltFromItsTemplate) {
  int32_t axis = 1;
  // On failure the message carries the error code from the failed CreateDialogParamA.
  ASSERT_NE(create("DACDialog", dacDialogProc, &axis), nullptr) << GetLastError();
  expectDialogFrame(dialog_, kDacCaption, 240, 300);
  const DWORD shown = WS_CHILD | WS_VISIBLE;
  const DWORD mask = shown | kTypeMask;
  std::vector<ControlRow> rows = stepControls(130);
  rows.push_back({3106, "Button", "Zero Offset", 94, 115, 50, 14, shown | BS_PUSHBUTTON, mask});
  rows.push_back({-1, "Button", "Axis Select", 10, 150, 220, 80, shown | BS_GROUPBOX, mask});
  addRadios(rows, "Axis", 12, 165);
  rows.push_back({-1, "Static",
                  "After completing adjustments, offset values can be saved in flash memory by "
                  "selecting OK (controller will reset automatically).",
                  15, 240, 210, 20, shown | SS_LEFT, mask});
  rows.push_back({IDOK, "Button", "OK", 60, 270, 50, 14, shown | BS_DEFPUSHBUTTON, mask});
  rows.push_back({IDCANCEL, "Button", "Cancel", 130, 270, 50, 14, shown | BS_PUSHBUTTON, mask});
  expectControls(dialog_, rows);
  // No window follows Cancel in the child order, so the rows above are the last controls the
  // dialog holds.
  EXPECT_EQ(GetWindow(GetDlgItem(dialog_, IDCANCEL), GW_HWNDNEXT), nullptr) << "nothing more";
  // A stored axis of 1 shows as radio 3000, "Axis 1".
  EXPECT_EQ(checkedRadios(dialog_, 12), std::vector<int>{3000});
}

TEST_F(AdjustmentTemplates, PotDialogIsBuiltFromItsTemplate) {
  int32_t channel = 1;
  ASSERT_NE(create("PotDialog", potDialogProc, &channel), nullptr) << GetLastError();
  expectDialogFrame(dialog_, kPotCaption, 240, 255);
  const DWORD shown = WS_CHILD | WS_VISIBLE;
  const DWORD mask = shown | kTypeMask;
  std::vector<ControlRow> rows = stepControls(110);
  rows.push_back({-1, "Button", "Channel Select", 10, 130, 220, 55, shown | BS_GROUPBOX, mask});
  addRadios(rows, "Chan", 8, 145);
  rows.push_back({-1, "Static",
                  "Adjust all channel DAC offsets to 0 volts then select OK to return the E2POTs "
                  "to the Write Protect state.",
                  15, 195, 210, 20, shown | SS_LEFT, mask});
  rows.push_back({IDOK, "Button", "OK", 95, 225, 50, 14, shown | BS_DEFPUSHBUTTON, mask});
  expectControls(dialog_, rows);
  // OK is the last child here: the pot dialog has no Cancel.
  EXPECT_EQ(GetWindow(GetDlgItem(dialog_, IDOK), GW_HWNDNEXT), nullptr) << "no Cancel button";
  EXPECT_EQ(checkedRadios(dialog_, 8), std::vector<int>{3000});
}

// ---- on the serial line ----

// A station main window connected to COM2, whose far end the test plays.
class ProductionLine : public ::testing::Test {
 protected:
  // Skips rather than fails when no far end is available. After connecting, it consumes the single
  // line feed the connect sends, so each test's reads start from an empty line.
  void SetUp() override {
    if (farEndPort() == 0) GTEST_SKIP() << "no far end (host tree not built)";
    controller_.reset(new FarEnd(farEndPort()));
    ASSERT_TRUE(controller_->connected()) << "no far end on port " << farEndPort();
    window_ = createQuietMainWindow("[Serial Port]\r\nPort=2\r\n");
    ASSERT_NE(window_, nullptr);
    SendMessageA(window_, WM_COMMAND, IDM_CONNECT, 0);
    ASSERT_TRUE(appStateOf(window_)->port.connected);
    ASSERT_EQ(controller_->receive(1000, 1), "\n");  // connecting sends one line feed
  }
  void TearDown() override {
    if (window_ != nullptr) DestroyWindow(window_);
  }
  // Exactly these bytes arrive, and nothing after them.
  void expectLine(const std::string& expected, const std::string& why) {
    // Reads exactly as many bytes as expected, waiting up to 2000, then probes that nothing
    // follows them.
    EXPECT_EQ(controller_->receive(2000, expected.size()), expected) << why;
    expectSilence(why + ": nothing more");
  }
  // Nothing was sent: a key typed now (through the window, so after whatever
  // the station had sent) is the next byte on the line. The window's thread
  // takes the key while it runs a dialog or is the caller; once a dialog has
  // ended, the operator's thread leaves the check to the window's thread,
  // which makes it when the dialog's run is over (it is then waiting for the
  // operator and could take no key).
  void expectSilence(const std::string& why) {
    // The probe types '#' through the window, which then sends '#'. If the station had sent
    // anything more before it, receive would return that byte instead of '#'. The ten-second
    // timeout turns a blocked window thread into a failure rather than a hang.
    const bool windowThread = GetWindowThreadProcessId(window_, nullptr) == GetCurrentThreadId();
    // A dialog that is ending is hidden first (EndDialog), its run over soon.
    if (!windowThread && (modal_ == nullptr || !IsWindowVisible(modal_))) {
      // Queued here, the check is run later by runDialog on the window's thread, in the order it
      // was recorded.
      deferredSilence_.push_back(why);
      return;
    }
    DWORD_PTR ignored = 0;
    // SendMessageTimeoutA returns 0 when the window did not handle the key within the timeout.
    EXPECT_NE(SendMessageTimeoutA(window_, WM_CHAR, '#', 0, SMTO_NORMAL, 10000, &ignored), 0)
        << why << ": the window took no key";
    EXPECT_EQ(controller_->receive(2000, 1), "#") << why;
  }
  ModalRun runDialog(const char* caption, const std::function<INT_PTR()>& open,
                     const std::function<void(HWND)>& work) {
    // modal_ is set from the operator's work, so expectSilence can tell a dialog that is still
    // shown from one that is ending.
    ModalRun run = runModal(caption, open, [&](HWND dialog) {
      modal_ = dialog;
      work(dialog);
    });
    // Cleared before the deferred checks run, although they run on the window's thread, which does
    // not defer anyway.
    modal_ = nullptr;
    std::vector<std::string> deferred;
    // Swapping empties the member before the loop, so the next dialog run starts with no leftover
    // checks.
    deferred.swap(deferredSilence_);
    for (const std::string& why : deferred) expectSilence(why);
    return run;
  }
  // The menu command runs its dialog inside SendMessageA. The open step returns 0, so for these
  // runs only found is checked, not result.
  ModalRun openFromMenu(WORD command, const char* caption, const std::function<void(HWND)>& work) {
    return runDialog(
        caption,
        [&] {
          SendMessageA(window_, WM_COMMAND, command, 0);
          return INT_PTR(0);
        },
        work);
  }
  // DialogBoxParamA returns the value the dialog ended with, which the close tests compare. Tests
  // pass a field of the window's AppState as the selection, so the window's remembered axis or
  // channel is used.
  ModalRun openDirectly(const char* name, DLGPROC procedure, int32_t* selection,
                        const char* caption, const std::function<void(HWND)>& work) {
    return runDialog(
        caption,
        [&] {
          return DialogBoxParamA(GetModuleHandleA(nullptr), name, window_, procedure,
                                 reinterpret_cast<LPARAM>(selection));
        },
        work);
  }

  std::unique_ptr<FarEnd> controller_;
  HWND window_ = nullptr;
  // Atomic because the operator's thread writes and reads it while runDialog, on the window's
  // thread, resets it.
  std::atomic<HWND> modal_{nullptr};          // the dialog the operator works on
  std::vector<std::string> deferredSilence_;  // checks left to the window's thread
};

struct ButtonRow {
  int id;
  const char* line;
};

TEST_F(ProductionLine, DacDialogSendsOneLinePerButtonForTheSelectedAxis) {
  // Radio 3002 selects axis 3. The ids 3100/3101 send ±10, 3102/3103 ±5, 3104/3105 ±1, and 3106
  // sends 0. Pressing 3100 twice shows that each press sends its own line.
  const ButtonRow axis3[] = {{3100, "3nd10\r"}, {3100, "3nd10\r"}, {3101, "3nd-10\r"},
                             {3102, "3nd5\r"},  {3103, "3nd-5\r"}, {3104, "3nd1\r"},
                             {3105, "3nd-1\r"}, {3106, "3nd0\r"}};
  const ButtonRow axis12[] = {
      {3106, "12nd0\r"}, {3100, "12nd10\r"}, {3101, "12nd-10\r"}, {3103, "12nd-5\r"}};
  std::vector<int> firstShown, reopenedShown;
  ModalRun run = openFromMenu(IDM_OFFSET_ADJUSTMENT, kDacCaption, [&](HWND dialog) {
    firstShown = checkedRadios(dialog, 12);
    expectSilence("opening sends nothing");
    click(dialog, 3002);
    expectSilence("choosing an axis sends nothing");
    for (const ButtonRow& row : axis3) {
      click(dialog, row.id);
      expectLine(row.line, "axis 3, button " + std::to_string(row.id));
    }
    // Radio 3011 is axis 12, so the prefix becomes two digits, as in "12nd10\r".
    click(dialog, 3011);
    for (const ButtonRow& row : axis12) {
      click(dialog, row.id);
      expectLine(row.line, "axis 12, button " + std::to_string(row.id));
    }
    pressEscape(dialog);
    EXPECT_TRUE(waitUntilClosed(dialog));
    // Called on the operator's thread after the dialog is hidden, so its silence probe is deferred
    // to the window's thread.
    expectLine("ve\r", "Escape");
  });
  ASSERT_TRUE(run.found);
  EXPECT_EQ(firstShown, std::vector<int>{3000}) << "the first opening shows Axis 1";
  // Choosing radio 3011 leaves 12 in the state, not the radio's offset 11.
  EXPECT_EQ(appStateOf(window_)->selectedDacAxis, 12);

  run = openFromMenu(IDM_OFFSET_ADJUSTMENT, kDacCaption, [&](HWND dialog) {
    reopenedShown = checkedRadios(dialog, 12);
    click(dialog, IDOK);
    EXPECT_TRUE(waitUntilClosed(dialog));
    // OK sends a different line from Escape: axis 0, value 0.
    expectLine("0nd0\r", "OK");
  });
  ASSERT_TRUE(run.found);
  EXPECT_EQ(reopenedShown, std::vector<int>{3011}) << "the axis chosen last time";
}

struct CloseRow {
  const char* name;
  void (*close)(HWND);
  const char* line;
  INT_PTR result;
};

TEST_F(ProductionLine, DacDialogKeepsOrAbandonsTheOffsets) {
  // OK ends with 1 and sends "0nd0\r". Every other way of closing ends with 0 and sends "ve\r".
  const CloseRow rows[] = {
      {"OK", [](HWND dialog) { click(dialog, IDOK); }, "0nd0\r", 1},
      {"Cancel", [](HWND dialog) { click(dialog, IDCANCEL); }, "ve\r", 0},
      {"Escape", pressEscape, "ve\r", 0},
      {"close box", pressCloseBox, "ve\r", 0},
  };
  for (const CloseRow& row : rows) {
    int focus = 0;
    const ModalRun run =
        openDirectly("DACDialog", dacDialogProc, &appStateOf(window_)->selectedDacAxis, kDacCaption,
                     [&](HWND dialog) {
                       // The focus is read before anything is pressed, so it is the focus the
                       // dialog opened with.
                       focus = focusedControlId(dialog);
                       row.close(dialog);
                       EXPECT_TRUE(waitUntilClosed(dialog)) << row.name;
                     });
    ASSERT_TRUE(run.found) << row.name;
    EXPECT_EQ(focus, IDOK) << row.name << ": focus starts on OK";
    EXPECT_EQ(run.result, row.result) << row.name;
    // Runs after runDialog has returned, on the window's thread, so nothing is deferred.
    expectLine(row.line, row.name);
  }
}

TEST_F(ProductionLine, PotDialogCentresThePotsThenStepsTheSelectedChannel) {
  // The pot dialog steps by 50, 10 and 1, as these lines show, whatever the group box captions
  // read. 3105 twice shows repeated presses each send a line.
  const ButtonRow channel3[] = {{3100, "3SO50\r"},  {3101, "3SO-50\r"}, {3102, "3SO10\r"},
                                {3103, "3SO-10\r"}, {3104, "3SO1\r"},   {3105, "3SO-1\r"},
                                {3105, "3SO-1\r"}};
  std::vector<int> firstShown, reopenedShown;
  std::string opening;
  ModalRun run = openFromMenu(IDM_POT_ADJUSTMENT, kPotCaption, [&](HWND dialog) {
    firstShown = checkedRadios(dialog, 8);
    // The centring lines arrive as the dialog opens, before any button. They are read here and
    // compared after the run.
    opening = controller_->receive(2000, potCentreLines().size());
    expectSilence("nothing else before a button is pressed");
    click(dialog, 3002);
    expectSilence("choosing a channel sends nothing");
    for (const ButtonRow& row : channel3) {
      click(dialog, row.id);
      expectLine(row.line, "channel 3, button " + std::to_string(row.id));
    }
    pressEscape(dialog);
    EXPECT_TRUE(waitUntilClosed(dialog));
    // Unlike the DAC dialog, Escape sends nothing here.
    expectSilence("Escape sends nothing");
  });
  ASSERT_TRUE(run.found);
  EXPECT_EQ(opening, potCentreLines());
  EXPECT_EQ(firstShown, std::vector<int>{3000}) << "the first opening shows Chan 1";
  // The channel chosen, 3, is kept even though the dialog ended with Escape.
  EXPECT_EQ(appStateOf(window_)->selectedPotChannel, 3);

  run = openFromMenu(IDM_POT_ADJUSTMENT, kPotCaption, [&](HWND dialog) {
    reopenedShown = checkedRadios(dialog, 8);
    expectLine(potCentreLines(), "opening again sends both lines again");
    // Radio 3007 is channel 8; 3102 then sends +10 on it.
    click(dialog, 3007);
    click(dialog, 3102);
    expectLine("8SO10\r", "channel 8");
  });
  ASSERT_TRUE(run.found);
  EXPECT_EQ(reopenedShown, std::vector<int>{3002}) << "the channel chosen last time";
}

// Opening the dialog sends the centring lines once, and they are drained. Calling the procedure's
// WM_INITDIALOG again times a second pass by itself, free of window creation.
TEST_F(ProductionLine, PotDialogPausesBetweenItsTwoOpeningLines) {
  int32_t channel = 1;
  HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), "PotDialog", window_, potDialogProc,
                                   reinterpret_cast<LPARAM>(&channel));
  ASSERT_NE(dialog, nullptr);
  expectLine(potCentreLines(), "opening");
  const Clock::time_point began = Clock::now();
  // The same selection pointer goes in as at creation, as WM_INITDIALOG received it then.
  potDialogProc(dialog, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&channel));
  const long long took = msSince(began);
  // Timing stops before the dialog is destroyed, so destruction is not counted in took.
  DestroyWindow(dialog);
  // With the tolerance, at least 8 ms must pass.
  EXPECT_GE(took, 10 - kToleranceMs) << "10 ms between the two lines";
  expectLine(potCentreLines(), "opening again");
}

TEST_F(ProductionLine, PotDialogWriteProtectsOnlyOnOk) {
  // All three close with 1. Only OK sends "0SO0\rwc\r"; Escape and the close box leave the line
  // silent.
  const CloseRow rows[] = {
      {"OK", [](HWND dialog) { click(dialog, IDOK); }, "0SO0\rwc\r", 1},
      {"Escape", pressEscape, "", 1},
      {"close box", pressCloseBox, "", 1},
  };
  for (const CloseRow& row : rows) {
    int focus = 0;
    const ModalRun run =
        openDirectly("PotDialog", potDialogProc, &appStateOf(window_)->selectedPotChannel,
                     kPotCaption, [&](HWND dialog) {
                       focus = focusedControlId(dialog);
                       // Drains the centring lines, checked elsewhere, so only the closing bytes
                       // remain to test.
                       controller_->receive(2000, potCentreLines().size());
                       row.close(dialog);
                       EXPECT_TRUE(waitUntilClosed(dialog)) << row.name;
                     });
    ASSERT_TRUE(run.found) << row.name;
    EXPECT_EQ(focus, IDOK) << row.name << ": focus starts on OK";
    EXPECT_EQ(run.result, row.result) << row.name;
    // An empty line would make expectLine read zero bytes, so the silence probe is used instead.
    if (*row.line != '\0')
      expectLine(row.line, row.name);
    else
      expectSilence(row.name);
  }
}

// The item's check mark is the only shown record of whether the pattern is on.
bool dacTestChecked(HWND window) {
  return (GetMenuState(GetMenu(window), IDM_DAC_TEST, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

TEST_F(ProductionLine, DacTestStartsAndStopsThePattern) {
  const std::string start = kvcl_lines::dacPatternStart();
  // 8 × 39 + 8 × 16 = 312 + 128 = 440 bytes in all.
  ASSERT_EQ(start.size(), 8u * 39 + 8u * 16);
  EXPECT_FALSE(dacTestChecked(window_));

  Clock::time_point began = Clock::now();
  SendMessageA(window_, WM_COMMAND, IDM_DAC_TEST, 0);
  // 16 × 10 + 500 − 2 = at least 658 ms inside the single command.
  EXPECT_GE(msSince(began), 16 * 10 + 500 - kToleranceMs) << "10 ms after each line, then 500 ms";
  EXPECT_TRUE(dacTestChecked(window_));
  expectLine(start, "start: the 16 lines in order");

  began = Clock::now();
  SendMessageA(window_, WM_COMMAND, IDM_DAC_TEST, 0);
  EXPECT_GE(msSince(began), 500 - kToleranceMs);
  EXPECT_FALSE(dacTestChecked(window_));
  // Stopping sends one line and pauses at least 498 ms.
  expectLine("wc,et\r", "stop");
}

// Uses no fixture, so the window never connects; the command toggles only the check mark.
TEST(DacTest, TogglesWithoutAPortAndSendsNothing) {
  if (farEndPort() == 0) GTEST_SKIP() << "no far end (host tree not built)";
  FarEnd controller(farEndPort());
  ASSERT_TRUE(controller.connected());
  HWND window = createQuietMainWindow("[Serial Port]\r\nPort=2\r\n");
  ASSERT_NE(window, nullptr);
  SendMessageA(window, WM_COMMAND, IDM_DAC_TEST, 0);
  const bool checkedOnce = dacTestChecked(window);
  SendMessageA(window, WM_COMMAND, IDM_DAC_TEST, 0);
  const bool checkedTwice = dacTestChecked(window);
  // Connected now, the window's first byte on the line is the connect's line
  // feed: the toggles left nothing behind.
  SendMessageA(window, WM_COMMAND, IDM_CONNECT, 0);
  // Had either toggle queued bytes, they would arrive before this line feed.
  EXPECT_EQ(controller.receive(2000, 1), "\n");
  DestroyWindow(window);
  EXPECT_TRUE(checkedOnce);
  EXPECT_FALSE(checkedTwice);
}

// Pointing the program folder at an empty directory makes the upload fail. If the directory is
// already there, CreateDirectoryA fails and the empty one is used as is.
TEST_F(ProductionLine, Brk310SendsNothingAfterAFailedUpload) {
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  const std::string empty = std::string(folder) + "vyr-brk310-empty\\";
  CreateDirectoryA(empty.c_str(), nullptr);
  appStateOf(window_)->folders.exePath = empty;

  // Answers the box captioned "Error" with OK, so the command can return.
  MessageBoxAnswerer operatorAnswer("Error", IDOK);
  const Clock::time_point began = Clock::now();
  SendMessageA(window_, WM_COMMAND, IDM_BRK310_TEST, 0);
  const long long took = msSince(began);
  RemoveDirectoryA(empty.c_str());
  EXPECT_TRUE(operatorAnswer.wait()) << "the upload reports its failure";
  // The 500 ms pause comes after the upload even when it fails: at least 498 ms.
  EXPECT_GE(took, 500 - kToleranceMs) << "the pause follows a failed upload too";
  expectSilence("nothing on the line after a failed upload");
}

}  // namespace
