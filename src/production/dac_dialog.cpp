// The DAC offset adjustment dialog: each step button sends one offset step
// for the selected axis (1..12); OK has the controller keep the offsets (it
// then resets), Cancel abandons them. Opening it sends nothing.
#include "production/dac_dialog.h"

#include "production/adjustment_dialog.h"
#include "production/kvcl_lines.h"
#include "res/production_ids.h"

namespace {

const AdjustmentDialog kDacOffsetDialog = {
    IDC_DAC_AXIS_LAST,  // radio buttons "Axis 1" .. "Axis 12"
    kDacOffsetButtons,  // UP and DOWN by 10, 5 and 1 count, "Zero Offset"
    dacOffsetLine,
    &AppState::selectedDacAxis,
    {},  // nothing sent on opening
    0,
    {kDacOffsetStoreLine},    // OK: the controller keeps the offsets
    {kDacOffsetAbandonLine},  // Cancel: they are abandoned
    0,                        // Cancel's result
};

}  // namespace

INT_PTR CALLBACK dacDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return adjustmentDialogProc(kDacOffsetDialog, dialog, message, wParam, lParam);
}
