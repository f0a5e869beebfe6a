// The keys of the settings file that each hold one field of the state record,
// as one table of section, key and field that drives both loading and
// saving. Window placement, the two colours and the folder check are not
// single fields and stay as code in settings_file.cpp.
//
// A key's default is its field's member initialiser in the state record
// (state/app_state.h): the settings are read into a fresh record, and a key
// the file lacks leaves its field as the record was made. The one exception
// is the controller address: a fresh record holds none, a file without one
// gives kDefaultControllerIp.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

struct AppState;

// The record's field that holds a key's value; its type says how the value
// is written: a flag as "true"/"false" (read by the truth rule), an integer
// in plain signed decimal (kept in the width of its field: a one-byte field
// keeps the low 8 bits of what is read), text as held.
using SettingField = std::variant<bool*, int32_t*, uint32_t*, uint8_t*, std::string*>;

struct SettingsKey {
  const char* section;
  const char* key;
  SettingField (*field)(AppState& state);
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
