// The options dialog without its window: the ids of its controls and the
// reading of the KVAPI ID field.
#pragma once

#include <cstdint>

// Controls of "OptionsDlgBox" (the same numbers as in its template). The
// executables folder is 2110 and the configuration folder 2100: the ids do
// not follow the order on screen.
constexpr int kPromptOnExitBox = 2000;
constexpr int kDeveloperModeBox = 2010;
constexpr int kConfigPathEdit = 2100;
constexpr int kExePathEdit = 2110;
constexpr int kFpgaPathEdit = 2120;
constexpr int kMacroPathEdit = 2130;
constexpr int kRtemsPathEdit = 2140;
constexpr int kControllerIpEdit = 2150;
constexpr int kControllerIdEdit = 2160;

// The controller id typed into the KVAPI ID field, read as strtol reads base
// 10: leading white space and a sign are accepted, reading stops at the
// first character that is not a digit, no digits give 0, and values beyond
// the 32-bit range are clamped to its limits.
int32_t controllerIdFromText(const char* text);
