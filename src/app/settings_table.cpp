// The table of the settings file's single-field keys (see settings_table.h).
#include "app/settings_table.h"

#include "state/app_state.h"

// Sections are matched by text with strcmp in settings_file.cpp, so these strings are exactly the
// file's section headers, "Serial Port" included with its space.
const char kGeneralSection[] = "General";
const char kPathsSection[] = "Paths";
const char kControllerSection[] = "Controller";
const char kWindowSection[] = "Window";
const char kSerialPortSection[] = "Serial Port";

// loadSettings stores this in options.controllerIp just before reading the Controller section, so
// it survives only when the file has no IP key.
const char kDefaultControllerIp[] = "192.168.100.100";

// The field of a row, written as the member path of the record.
#define FIELD(member) [](AppState& state) -> SettingField { return &state.member; }

// Within one section, rows are read and written in this order; across sections, the order is set
// by the calls in loadSettings and saveSettings. Each field's pointer type picks how loadKey and
// saveKey convert its value.
const SettingsKey kSettingsKeys[kSettingsKeyCount] = {
    {kGeneralSection, "PromptOnExit", FIELD(options.promptOnExit)},
    {kGeneralSection, "DeveloperMode", FIELD(options.developerMode)},
    {kPathsSection, "BasePath", FIELD(folders.basePath)},
    {kPathsSection, "ExePath", FIELD(folders.exePath)},
    {kPathsSection, "ConfigPath", FIELD(folders.configPath)},
    {kPathsSection, "FpgaPath", FIELD(folders.fpgaPath)},
    {kPathsSection, "MacroPath", FIELD(folders.macroPath)},
    {kPathsSection, "RtemsPath", FIELD(folders.rtemsPath)},
    {kPathsSection, "LastUsedPath", FIELD(folders.lastUsedPath)},
    {kControllerSection, "IP", FIELD(options.controllerIp)},
    {kControllerSection, "ID", FIELD(options.controllerId)},
    {kSerialPortSection, "AutoWrap", FIELD(terminal.autoWrap)},
    {kSerialPortSection, "BaudRate", FIELD(line.baudRate)},
    {kSerialPortSection, "ByteSize", FIELD(line.byteSize)},
    {kSerialPortSection, "DisplayErrors", FIELD(options.displayErrors)},
    {kSerialPortSection, "FlowControl", FIELD(line.flowControl)},
    {kSerialPortSection, "LocalEcho", FIELD(options.localEcho)},
    {kSerialPortSection, "NewLine", FIELD(terminal.newLine)},
    {kSerialPortSection, "Parity", FIELD(line.parity)},
    {kSerialPortSection, "Port", FIELD(line.portNumber)},
    {kSerialPortSection, "StopBits", FIELD(line.stopBits)},
    {kSerialPortSection, "XonXoff", FIELD(line.xonXoff)},
};

#undef FIELD
