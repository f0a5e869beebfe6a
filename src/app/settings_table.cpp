// The table of the settings file's single-field keys (see settings_table.h).
#include "app/settings_table.h"

#include "state/app_state.h"

const char kGeneralSection[] = "General";
const char kPathsSection[] = "Paths";
const char kControllerSection[] = "Controller";
const char kWindowSection[] = "Window";
const char kSerialPortSection[] = "Serial Port";

const char kDefaultControllerIp[] = "192.168.100.100";

// The field of a row, written as the member path of the record.
#define FIELD(member) [](AppState& state) -> SettingField { return &state.member; }

const SettingsKey kSettingsKeys[kSettingsKeyCount] = {
    {kGeneralSection, "PromptOnExit", kTruthSetting, FIELD(options.promptOnExit), "true"},
    {kGeneralSection, "DeveloperMode", kTruthSetting, FIELD(options.developerMode), "false"},
    {kPathsSection, "BasePath", kTextSetting, FIELD(folders.basePath), ""},
    {kPathsSection, "ExePath", kTextSetting, FIELD(folders.exePath), ""},
    {kPathsSection, "ConfigPath", kTextSetting, FIELD(folders.configPath), ""},
    {kPathsSection, "FpgaPath", kTextSetting, FIELD(folders.fpgaPath), ""},
    {kPathsSection, "MacroPath", kTextSetting, FIELD(folders.macroPath), ""},
    {kPathsSection, "RtemsPath", kTextSetting, FIELD(folders.rtemsPath), ""},
    {kPathsSection, "LastUsedPath", kTextSetting, FIELD(folders.lastUsedPath), ""},
    {kControllerSection, "IP", kTextSetting, FIELD(options.controllerIp), kDefaultControllerIp},
    {kControllerSection, "ID", kIntegerSetting, FIELD(options.controllerId), "0"},
    {kSerialPortSection, "AutoWrap", kTruthSetting, FIELD(terminal.autoWrap), "true"},
    {kSerialPortSection, "BaudRate", kIntegerSetting, FIELD(line.baudRate), "38400"},
    {kSerialPortSection, "ByteSize", kIntegerSetting, FIELD(line.byteSize), "8"},
    {kSerialPortSection, "DisplayErrors", kTruthSetting, FIELD(options.displayErrors), "true"},
    {kSerialPortSection, "FlowControl", kIntegerSetting, FIELD(line.flowControl), "0"},
    {kSerialPortSection, "LocalEcho", kTruthSetting, FIELD(options.localEcho), "false"},
    {kSerialPortSection, "NewLine", kTruthSetting, FIELD(terminal.newLine), "false"},
    {kSerialPortSection, "Parity", kIntegerSetting, FIELD(line.parity), "0"},
    {kSerialPortSection, "Port", kIntegerSetting, FIELD(line.portNumber), "1"},
    {kSerialPortSection, "StopBits", kIntegerSetting, FIELD(line.stopBits), "0"},
    {kSerialPortSection, "XonXoff", kTruthSetting, FIELD(line.xonXoff), "false"},
};

#undef FIELD
