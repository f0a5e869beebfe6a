// The digital pot adjustment dialog: opening it centres all eight pots, each
// step button steps the selected channel's pot (1..8), OK returns the pots to
// write protection. Escape and the close box leave without sending anything.
#include "production/pot_dialog.h"

#include "production/adjustment_dialog.h"
#include "production/kvcl_lines.h"
#include "res/production_ids.h"

namespace {

constexpr DWORD kCentreLinesPauseMs = 10;

const AdjustmentDialog kPotDialog = {
    IDC_POT_CHANNEL_LAST,  // radio buttons "Chan 1" .. "Chan 8"
    kPotButtons,           // UP and DOWN in each of the three groups
    potStepLine,
    &AppState::selectedPotChannel,
    {kPotCentreLineLow, kPotCentreLineHigh},  // opening: all eight pots centred
    kCentreLinesPauseMs,
    {kPotResetStepLine, kPotWriteProtectLine},  // OK: back to write protection
    {},                                         // Escape and the close box send nothing
    1,                                          // and end the dialog with 1
};

}  // namespace

INT_PTR CALLBACK potDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return adjustmentDialogProc(kPotDialog, dialog, message, wParam, lParam);
}
