// The options dialog of the real station, driven from outside by control
// id: what it shows, the KVAPI ID read with strtol's rules, Cancel leaving
// everything as it was, and every change reaching the settings file when
// the station exits.
#include <gtest/gtest.h>

#include <string>

#include "station_session.h"

namespace {

using driver_text::driverEscape;
using station_ids::kBaudList;
using station_ids::kCancel;
using station_ids::kConfigPath;
using station_ids::kControllerId;
using station_ids::kControllerIp;
using station_ids::kDeveloperMode;
using station_ids::kExePath;
using station_ids::kFpgaPath;
using station_ids::kMacroPath;
using station_ids::kOk;
using station_ids::kOptions;
using station_ids::kPromptOnExit;
using station_ids::kRtemsPath;
using station_ids::kSerialSettings;
using station_session::settingsValue;
using station_session::StationOptions;
using station_session::StationSession;

// The dialog's window title, which every driver command uses to address it.
const std::string kDialog = "Options";

// Ties a dialog control to the settings key it loads from and saves to.
struct Field {
  int id;
  const char* section;
  const char* key;
};

// The edits with the settings they hold.
const Field kEdits[] = {
    {kExePath, "Paths", "ExePath"},      {kConfigPath, "Paths", "ConfigPath"},
    {kFpgaPath, "Paths", "FpgaPath"},    {kMacroPath, "Paths", "MacroPath"},
    {kRtemsPath, "Paths", "RtemsPath"},  {kControllerIp, "Controller", "IP"},
    {kControllerId, "Controller", "ID"},
};
// Check boxes whose keys the settings file stores as "true" or "false".
const Field kBoxes[] = {{kPromptOnExit, "General", "PromptOnExit"},
                        {kDeveloperMode, "General", "DeveloperMode"}};

// Forms the driver's address for a control, e.g. "Options 1234".
std::string control(int id) { return kDialog + " " + std::to_string(id); }

// Sends the menu command and waits up to 10 seconds for the dialog to appear.
void openOptions(StationSession& station) {
  station.command(kOptions);
  ASSERT_EQ(station.drive("wait-dialog " + kDialog + " 10000"), "ok");
}

// Waiting until the dialog is gone keeps the next `openOptions` from finding the old dialog.
void closeOptions(StationSession& station, int button) {
  station.drive("click " + control(button));
  ASSERT_EQ(station.drive("gone " + kDialog + " 10000"), "ok");
}

// Types a text into an edit (the driver's \s keeps a leading space).
void type(StationSession& station, int id, const std::string& text) {
  std::string escaped;
  // Escapes with the driver's rules first, then replaces each space. For example, " -3" is sent as
  // "\s-3".
  for (char c : driverEscape(text)) escaped += c == ' ' ? std::string("\\s") : std::string(1, c);
  station.drive("set-text " + control(id) + " " + escaped);
}

// Each row types a value, confirms it with OK, and reads it back from a freshly opened dialog. The
// rows follow strtol: "" gives 0, "12abc" gives 12, and " -3" gives -3.
TEST(OptionsDialog, KvapiIdIsReadAsADecimalNumber) {
  StationSession station;
  ASSERT_TRUE(station.started()) << station.error();
  const struct {
    const char* name;
    const char* typed;
    const char* stored;
  } rows[] = {
      {"empty stores 0", "", "0"},
      {"digits then letters store the digits", "12abc", "12"},
      {"space and minus sign are accepted", " -3", "-3"},
  };
  // Each row ends with Cancel, so the value stored by its OK is the one the next row starts from.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    openOptions(station);
    type(station, kControllerId, row.typed);
    closeOptions(station, kOk);
    openOptions(station);
    EXPECT_EQ(station.value("get-text " + control(kControllerId)), row.stored)
        << "shown again in decimal";
    closeOptions(station, kCancel);
  }
  station.drive("close");
  ASSERT_EQ(station.waitForExit(15000), 0);
  // The last row's value is the one saved at exit.
  EXPECT_EQ(station.setting("Controller", "ID"), "-3");
}

TEST(OptionsDialog, CancelAfterEditingChangesNothing) {
  StationOptions options;
  // Starts with `DeveloperMode` ticked and ID 5, so the two boxes begin in different states and ID
  // is not a default.
  options.extraSettings = "[General]\r\nDeveloperMode=true\r\n[Controller]\r\nID=5\r\n";
  StationSession station(options);
  ASSERT_TRUE(station.started()) << station.error();
  // The file as written at start-up serves as the expected values, both for the dialog and for the
  // file at exit.
  const std::string before = station.settingsText();

  openOptions(station);
  for (const Field& edit : kEdits)
    EXPECT_EQ(station.value("get-text " + control(edit.id)),
              settingsValue(before, edit.section, edit.key))
        << "edit " << edit.id << " shows " << edit.key;
  EXPECT_EQ(station.value("get-check " + control(kPromptOnExit)), "0") << "PromptOnExit=false";
  EXPECT_EQ(station.value("get-check " + control(kDeveloperMode)), "1") << "DeveloperMode=true";
  // Every edit and box is changed before Cancel, so any field that Cancel fails to restore would
  // show up below.
  for (const Field& edit : kEdits) type(station, edit.id, "changed");
  station.drive("set-check " + control(kPromptOnExit) + " 1");
  station.drive("set-check " + control(kDeveloperMode) + " 0");
  closeOptions(station, kCancel);

  openOptions(station);
  for (const Field& edit : kEdits)
    EXPECT_EQ(station.value("get-text " + control(edit.id)),
              settingsValue(before, edit.section, edit.key))
        << "edit " << edit.id << " after Cancel";
  EXPECT_EQ(station.value("get-check " + control(kPromptOnExit)), "0");
  EXPECT_EQ(station.value("get-check " + control(kDeveloperMode)), "1");
  closeOptions(station, kCancel);

  station.drive("close");  // no question: PromptOnExit stayed false
  ASSERT_EQ(station.waitForExit(15000), 0);
  // The file is written at exit, so it shows whether any cancelled edit reached the stored
  // settings.
  const std::string after = station.settingsText();
  for (const Field& field : kEdits)
    EXPECT_EQ(settingsValue(after, field.section, field.key),
              settingsValue(before, field.section, field.key))
        << field.key;
  EXPECT_EQ(settingsValue(after, "General", "PromptOnExit"), "false");
  EXPECT_EQ(settingsValue(after, "General", "DeveloperMode"), "true");
}

// Every field gets a value other than its default, then OK; the file at exit must hold them all.
TEST(OptionsDialog, EveryChangeReachesTheSettingsFileAtExit) {
  StationSession station;
  ASSERT_TRUE(station.started()) << station.error();
  const struct {
    int id;
    const char* typed;
  } typed[] = {
      {kExePath, "d:\\station\\"},
      {kConfigPath, "d:\\station\\cfg\\"},
      {kFpgaPath, "d:\\station\\fpga\\"},
      {kMacroPath, "d:\\station\\mac\\"},
      {kRtemsPath, "d:\\station\\rt\\"},
      {kControllerIp, "127.0.0.9"},
      {kControllerId, "77"},
  };
  openOptions(station);
  for (const auto& edit : typed) type(station, edit.id, edit.typed);
  station.drive("set-check " + control(kPromptOnExit) + " 1");
  station.drive("set-check " + control(kDeveloperMode) + " 1");
  closeOptions(station, kOk);
  // A serial setting changed in the same run reaches the file as well.
  station.command(kSerialSettings);
  ASSERT_EQ(station.drive("wait-dialog \"VYR-ETH Serial Port Settings\" 10000"), "ok");
  station.drive("combo-set \"VYR-ETH Serial Port Settings\" " + std::to_string(kBaudList) +
                " 5");  // 4800
  station.drive("click \"VYR-ETH Serial Port Settings\" " + std::to_string(kOk));
  ASSERT_EQ(station.drive("gone \"VYR-ETH Serial Port Settings\" 10000"), "ok");

  station.drive("close");  // PromptOnExit is now on: the station asks first
  // The exit question appears only because `PromptOnExit` was just ticked; OK confirms it.
  ASSERT_EQ(station.drive("wait-dialog \"Exit VYR ETH\" 10000"), "ok");
  station.drive("click \"Exit VYR ETH\" " + std::to_string(kOk));
  ASSERT_EQ(station.waitForExit(15000), 0);

  const std::string saved = station.settingsText();
  // `typed[i]` is paired with `kEdits[i]` by index, so both arrays must keep the same control
  // order.
  for (size_t i = 0; i < std::size(typed); ++i)
    EXPECT_EQ(settingsValue(saved, kEdits[i].section, kEdits[i].key), typed[i].typed)
        << kEdits[i].key;
  for (const Field& box : kBoxes)
    EXPECT_EQ(settingsValue(saved, box.section, box.key), "true") << box.key;
  EXPECT_EQ(settingsValue(saved, "Serial Port", "BaudRate"), "4800");
}

}  // namespace
