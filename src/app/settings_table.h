// The keys of the settings file that each hold one field of the state record,
// as one table of section, key, kind, field and default that drives both
// loading and saving. Window placement, the two colours and the folder check
// are not single fields and stay as code in settings_file.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

struct AppState;

// How a value is written: "true"/"false" (read by the truth rule), plain
// signed decimal, or text as held.
enum SettingKind { kTruthSetting, kIntegerSetting, kTextSetting };

// The record's field that holds a key's value; an integer keeps the width of
// its field (a one-byte field keeps the low 8 bits of what is read).
using SettingField = std::variant<bool*, int32_t*, uint32_t*, uint8_t*, std::string*>;

struct SettingsKey {
  const char* section;
  const char* key;
  SettingKind kind;
  SettingField (*field)(AppState& state);
  const char* fallback;  // the default when the key is absent, as the file writes it
};

extern const char kGeneralSection[];     // "General"
extern const char kPathsSection[];       // "Paths"
extern const char kControllerSection[];  // "Controller"
extern const char kWindowSection[];      // "Window"
extern const char kSerialPortSection[];  // "Serial Port"

// The controller address used when the settings file holds none.
extern const char kDefaultControllerIp[];

// In the order the keys are read and written.
constexpr int kSettingsKeyCount = 22;
extern const SettingsKey kSettingsKeys[kSettingsKeyCount];
