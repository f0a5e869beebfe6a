// Control ids of the production dialogs "BRK320Dialog", "DACDialog" and
// "PotDialog", shared by their templates and their dialog procedures.
#pragma once

// BRK320Dialog: axis n (1..8) has button 3099 + n and lamp 3199 + n.
#define IDC_AXIS_BUTTON_FIRST 3100
#define IDC_AXIS_BUTTON_LAST 3107
#define IDC_AXIS_LAMP_FIRST 3200
#define IDC_INCLUDE_AUX 3300
#define IDC_TEST_REPORT 3301  // created when the dialog opens

// DACDialog and PotDialog: the step buttons, UP and DOWN for each step group
// in turn (DACDialog adds "Zero Offset" as 3106), and the radio buttons of
// axis 1..12 or channel 1..8 from 3000 on.
#define IDC_STEP_FIRST 3100
#define IDC_DAC_ZERO_OFFSET 3106
#define IDC_SELECT_FIRST 3000
#define IDC_DAC_AXIS_LAST 3011
#define IDC_POT_CHANNEL_LAST 3007
