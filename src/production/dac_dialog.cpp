// The DAC offset adjustment dialog: each step button sends one offset step
// for the selected axis (1..12); OK has the controller keep the offsets (it
// then resets), Cancel abandons them. Opening it sends nothing.
#include "production/adjustment_dialog.h"
#include "production/kvcl_lines.h"
#include "production/production_commands.h"
#include "res/production_ids.h"

namespace {

const AdjustmentDialog kDacOffsetDialog = {
    IDC_DAC_AXIS_LAST,
    kDacOffsetButtons,
    dacOffsetLine,
    &AppState::selectedDacAxis,
    {},
    0,
    {kDacOffsetStoreLine},
    {kDacOffsetAbandonLine},
    0,
};

}  // namespace

INT_PTR CALLBACK dacDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return adjustmentDialogProc(kDacOffsetDialog, dialog, message, wParam, lParam);
}
