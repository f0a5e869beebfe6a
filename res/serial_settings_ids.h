// Control and string ids of the serial settings dialog
// "SerialSettingsDlgBox", shared by its template, its string table and the
// code. Each list filled from the string table has its texts from a first
// id on, in steps of 10.
#pragma once

#define IDC_PORT_LIST 4000
#define IDC_BAUD_LIST 4010
#define IDC_DATA_BITS_LIST 4020
#define IDC_PARITY_LIST 4030
#define IDC_STOP_BITS_LIST 4040
#define IDC_DTR_DSR 4050
#define IDC_RTS_CTS 4060
#define IDC_XON_XOFF 4070
#define IDC_AUTO_WRAP 4080
#define IDC_NEW_LINE 4090
#define IDC_LOCAL_ECHO 4100
#define IDC_FONT_BUTTON 4110
#define IDC_DISPLAY_ERRORS 4120

#define IDS_BAUD_FIRST 4200       // "110" .. "256k", 13 entries
#define IDS_PARITY_FIRST 4400     // "None" .. "Space", 5 entries
#define IDS_STOP_BITS_FIRST 4500  // "1", "1.5", "2"
