// The station's menu command and dialog control ids as the end-to-end tests
// send them to the automation driver, one name each.
//
// These are numbers on purpose, not the IDM_/IDC_ names of res/: these tests
// drive the station from outside, as any automation program does (scripts/run
// and scripts/screenshot send the same numbers), and to such a program the
// ids are part of the station's face. Renumbering one in res/ moves the
// station's code and its Windows tests along with it, silently; here it makes
// a test fail, which is the point: a changed id is then decided on purpose,
// here and in the scripts.
#pragma once

namespace station_ids {

// Menu commands (WM_COMMAND ids of the main window).
constexpr int kConnect = 1000;     // File > Connect Serial Port
constexpr int kDisconnect = 1010;  // File > Disconnect Serial Port
constexpr int kExit = 1020;        // File > Exit
constexpr int kLoadFirmwareToRam = 1100;
constexpr int kPotAdjustment = 1150;     // Digital Pot Adjustment
constexpr int kOffsetAdjustment = 1160;  // DAC Offset Adjustment
constexpr int kDacTest = 1170;
constexpr int kBrk310Test = 1200;
constexpr int kBrk320Test = 1210;
constexpr int kResetFlashConfig = 1300;
constexpr int kLoadMacro = 1310;
constexpr int kLoadConfig = 1320;
constexpr int kLoadFpgaFile = 1330;
constexpr int kFirmwareVersion = 1340;  // Tools > Get RTEMS Version
constexpr int kOptions = 1350;
constexpr int kSerialSettings = 1360;

// The standard buttons of every dialog and message box (Windows' own).
constexpr int kOk = 1;
constexpr int kCancel = 2;

// Options: the folders' edits do not follow the order on screen (the
// executables' folder is 2110, the configuration folder 2100).
constexpr int kPromptOnExit = 2000;
constexpr int kDeveloperMode = 2010;
constexpr int kConfigPath = 2100;
constexpr int kExePath = 2110;
constexpr int kFpgaPath = 2120;
constexpr int kMacroPath = 2130;
constexpr int kRtemsPath = 2140;
constexpr int kControllerIp = 2150;
constexpr int kControllerId = 2160;

// Serial port settings: the five lists, then the boxes.
constexpr int kPortList = 4000;
constexpr int kBaudList = 4010;
constexpr int kDataBitsList = 4020;
constexpr int kParityList = 4030;
constexpr int kStopBitsList = 4040;
constexpr int kDtrDsr = 4050;
constexpr int kRtsCts = 4060;
constexpr int kXonXoff = 4070;
constexpr int kAutoWrap = 4080;
constexpr int kNewLine = 4090;
constexpr int kLocalEcho = 4100;
constexpr int kDisplayErrors = 4120;

// BRK-320 board test: axis n (1..8) has its button and its lamp.
constexpr int kIncludeAux = 3300;
constexpr int kTestReport = 3301;
constexpr int axisButton(int axis) { return 3099 + axis; }
constexpr int axisLamp(int axis) { return 3199 + axis; }

// DAC offset and digital pot dialogs: the radio button of axis or channel n
// (from 1), and the step buttons, up and down for 10, 5 and 1 in turn (the
// DAC dialog adds Zero Offset).
constexpr int selectRadio(int n) { return 2999 + n; }
constexpr int kTenUp = 3100;
constexpr int kTenDown = 3101;
constexpr int kFiveUp = 3102;
constexpr int kFiveDown = 3103;
constexpr int kOneUp = 3104;
constexpr int kOneDown = 3105;
constexpr int kZeroOffset = 3106;

}  // namespace station_ids
