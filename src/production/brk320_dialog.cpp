// The BRK-320 board test dialog: one button per axis runs the axis test
// through the motion library, its report fills the report box and the axis's
// lamp shows pass (1) or fail (2).
#include "production/brk320_dialog.h"

#include <cstdint>
#include <optional>

#include "motionlib/motion_controller.h"
#include "motionlib/motion_library.h"
#include "production/brk320_axis_run.h"
#include "res/production_ids.h"
#include "state/app_state.h"

namespace {

constexpr int32_t kLowestValidHandle = 1;
constexpr UINT kLampPass = 1;
constexpr UINT kLampFail = 2;

// The report box, made when the dialog opens (it is not in the template).
constexpr DWORD kReportStyle = 0x50201144;  // child, visible, vertical scroll,
                                            // multi-line, auto scroll, no hide
                                            // selection, wants return
constexpr int kReportX = 20, kReportY = 250, kReportWidth = 325, kReportHeight = 180;

// What the dialog holds while it is open (in its DWLP_USER).
struct Brk320Dialog {
  HWND mainWindow = nullptr;
  AppState* state = nullptr;
  HWND reportBox = nullptr;
  HFONT reportFont = nullptr;
};

Brk320Dialog* recordOf(HWND dialog) {
  return reinterpret_cast<Brk320Dialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// The axis test's calls go to the process-wide entry table filled at
// start-up, as it stands at this press.
AxisTestEntries entriesOfApiLibrary() {
  return {apiEntries.KVGetAxisConfiguration,
          apiEntries.KVEnableAxis,
          apiEntries.KVSetPosition,
          apiEntries.KVSetAuxEncPos,
          apiEntries.KVMoveRelative,
          apiEntries.KVIsAtTarget,
          apiEntries.KVGetPositionEx,
          apiEntries.KVGetAuxEncPosEx,
          apiEntries.KVWait,
          apiEntries.KVGetStatus,
          apiEntries.KVDecodeStatus};
}

// Report lines go in at the caret, replacing the selection.
AxisTestReport reportInto(HWND box) {
  AxisTestReport report;
  report.clear = [box] {
    SendMessageA(box, EM_SETSEL, 0, -1);
    SendMessageA(box, WM_CLEAR, 0, 0);
  };
  report.append = [box](const char* text) {
    SendMessageA(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
  };
  return report;
}

HFONT createReportFont() {
  LOGFONTA font = {};
  font.lfHeight = 14;
  font.lfWeight = 300;
  font.lfPitchAndFamily = FIXED_PITCH | FF_SWISS;
  return CreateFontIndirectA(&font);
}

INT_PTR onInitDialog(HWND dialog) {
  Brk320Dialog* record = new Brk320Dialog();
  record->mainWindow = GetParent(dialog);
  record->state = appStateOf(record->mainWindow);
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE));
  record->reportBox = CreateWindowExA(
      WS_EX_CLIENTEDGE, "EDIT", "", kReportStyle, kReportX, kReportY, kReportWidth, kReportHeight,
      dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_TEST_REPORT)), instance, nullptr);
  record->reportFont = createReportFont();
  SendMessageA(record->reportBox, WM_SETFONT, reinterpret_cast<WPARAM>(record->reportFont), TRUE);
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(record));
  SetFocus(GetDlgItem(dialog, IDOK));
  return FALSE;
}

void onDestroy(HWND dialog) {
  Brk320Dialog* record = recordOf(dialog);
  if (record == nullptr) return;
  SendMessageA(record->reportBox, WM_SETFONT, 0, FALSE);
  DeleteObject(record->reportFont);
  SetWindowLongPtrA(dialog, DWLP_USER, 0);
  delete record;
}

// One press of an axis button: a controller handle for this press only, the
// test, and the lamp. A controller that cannot be opened tests nothing, so
// after its box the lamp shows fail: the pass of an earlier board must not
// stay lit for this one.
void testAxis(HWND dialog, const Brk320Dialog& record, int axis) {
  const int lamp = IDC_AXIS_LAMP_FIRST + axis - 1;
  const std::optional<int32_t> handle =
      openMotionController(dialog, record.state->options.controllerId, kLowestValidHandle);
  if (!handle) {
    CheckDlgButton(dialog, lamp, kLampFail);
    return;
  }
  const bool includeAux = IsDlgButtonChecked(dialog, IDC_INCLUDE_AUX) != 0;
  const AxisTestResult result =
      runAxisTest(entriesOfApiLibrary(), reportInto(record.reportBox), *handle, axis, includeAux);
  apiEntries.KVClose(*handle);
  // An axis that was not tested shows fail: the lamp never claims a pass for it.
  CheckDlgButton(dialog, lamp, result.passed() ? kLampPass : kLampFail);
}

INT_PTR onCommand(HWND dialog, int id) {
  if (id == IDOK || id == IDCANCEL) {
    EndDialog(dialog, 1);
  } else if (id >= IDC_AXIS_BUTTON_FIRST && id <= IDC_AXIS_BUTTON_LAST) {
    const Brk320Dialog* record = recordOf(dialog);
    if (record != nullptr) testAxis(dialog, *record, id - IDC_AXIS_BUTTON_FIRST + 1);
  }
  return TRUE;
}

}  // namespace

INT_PTR CALLBACK brk320DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return onInitDialog(dialog);
    case WM_COMMAND:
      return onCommand(dialog, LOWORD(wParam));
    case WM_DESTROY:
      onDestroy(dialog);
      return FALSE;
    default:
      return FALSE;
  }
}
