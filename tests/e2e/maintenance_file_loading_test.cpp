// Loading configuration, FPGA and macro files into the running firmware of
// the virtual controller with the real station: the file is chosen by name
// in the file-open dialog (a bare name is found only in the folder the
// dialog starts in), it lands in the controller's folder by FTP, and the
// controller records the numbered commands with their arguments; a name
// outside the model table, a refused KVOpen and a refused upload give their
// "Error" boxes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "station_session.h"

namespace fs = std::filesystem;

namespace {

using station_ids::kLoadConfig;
using station_ids::kLoadFpgaFile;
using station_ids::kLoadMacro;
using station_ids::kOk;
using station_session::received;
using station_session::sourceDir;
using station_session::StationOptions;
using station_session::StationSession;

// The numbered commands the controller received, as "code type argument",
// without their times.
std::vector<std::string> commandsReceived(StationSession& station) {
  std::vector<std::string> commands;
  for (const std::string& line : station.controller().control("cmds").lines)
    commands.push_back(line.substr(line.find(' ') + 1));
  return commands;
}

bool controllerHasFile(StationSession& station, const std::string& path) {
  for (const std::string& line : station.controller().control("files").lines)
    if (line.substr(line.find(' ') + 1) == path) return true;
  return false;
}

const std::vector<std::string> kCommonCommands = {"61 0 -", "130 2 0", "154 2 3103784976"};

std::vector<std::string> commonThen(const std::string& last) {
  std::vector<std::string> commands = kCommonCommands;
  if (!last.empty()) commands.push_back(last);
  return commands;
}

struct FileLoad {
  const char* name;
  int command;
  const char* sample;      // under sim/samples
  const char* folder;      // the station folder it is put in, and the dialog starts in
  const char* fileName;    // its name there, typed in the dialog
  const char* fault;       // a controller fault for this load (nullptr: none)
  const char* remotePath;  // where it lands on the controller
  bool uploaded;
  std::vector<std::string> commands;
  const char* message;   // the "Error" box (nullptr: none)
  const char* stateKey;  // what the controller holds afterwards
  const char* stateValue;
};

TEST(StationFileLoading, FilesReachTheRunningFirmwareWithTheirCommands) {
  StationOptions options;
  options.controllerFirmware = true;
  // The FPGA dialog starts in the fixed fpga folder, not in FpgaPath.
  options.extraSettings = "[Paths]\r\nFpgaPath=c:\\zel\\vovede_production\\macros\\\r\n";
  StationSession station(options);
  ASSERT_TRUE(station.started()) << station.error();

  const FileLoad loads[] = {
      {"configuration for model 5084", kLoadConfig, "config/vovede5084_axis8.hex", "config",
       "vovede5084_axis8.hex", nullptr, "update/vovede5084_axis8.hex", true,
       commonThen("158 2 1004"), nullptr, "config_model", "1004"},
      {"configuration name not in the model table", kLoadConfig, "config/vovede5084_axis8.hex",
       "config", "cfg_vovede5084.hex", nullptr, "update/cfg_vovede5084.hex", true, commonThen(""),
       "Error unknown config file model: cfg_vovede5084.hex", "config_model", "1004"},
      {"FPGA file for model 5084, from the fixed folder", kLoadFpgaFile, "fpga/gatefab_5084.hex",
       "fpga", "gatefab_5084.hex", nullptr, "update/gatefab_5084.hex", true, commonThen("158 2 14"),
       nullptr, "fpga_model", "14"},
      {"KVCL macro",
       kLoadMacro,
       "macros/home_all.vyr1",
       "macros",
       "home_all.vyr1",
       nullptr,
       "home/user/home_all.vyr1",
       true,
       {"279 5 home_all.vyr1", "273 5 home_all.vyr1"},
       nullptr,
       "macros_registered",
       "home_all.vyr1"},
      {"controller refuses the library's open",
       kLoadConfig,
       "config/vovede5084_axis8.hex",
       "config",
       "vovede5040_axis4.hex",
       "open refuse -2",
       "update/vovede5040_axis4.hex",
       true,
       {},
       "Unable to open KVAPI handle to controller, error: -2",
       "config_model",
       "1004"},
      {"controller turns the FTP upload away (the stand-in tool ends with 1)",
       kLoadFpgaFile,
       "fpga/gatefab_5084.hex",
       "fpga",
       "gatefab_5040.hex",
       "ftp refuse",
       "update/gatefab_5040.hex",
       false,
       {},
       "Ncftpput returned error 1",
       "fpga_model",
       "14"},
  };
  for (const FileLoad& load : loads) {
    SCOPED_TRACE(load.name);
    fs::copy_file(sourceDir() + "/sim/samples/" + load.sample,
                  station.productionFolder() + load.folder + "/" + load.fileName,
                  fs::copy_options::overwrite_existing);
    station.controller().control("fault clear");
    if (load.fault) station.controller().control(std::string("fault ") + load.fault);
    station.controller().control("cmds clear");

    station.command(load.command);
    ASSERT_EQ(station.drive("wait-dialog Open 10000"), "ok");
    ASSERT_TRUE(station.chooseFile(load.fileName)) << "found in the folder the dialog starts in";
    if (load.message) {
      ASSERT_EQ(station.drive("wait-dialog Error 70000"), "ok");
      EXPECT_EQ(station.value("box-text Error"), load.message);
      station.drive("click Error " + std::to_string(kOk));
      ASSERT_EQ(station.drive("gone Error 10000"), "ok");
    }
    station.value("title");  // the load has returned
    EXPECT_EQ(station.value("count Error"), "0") << "no other message";
    EXPECT_EQ(controllerHasFile(station, load.remotePath), load.uploaded) << load.remotePath;
    EXPECT_EQ(commandsReceived(station), load.commands);
    EXPECT_EQ(station.controllerValue(load.stateKey), load.stateValue);
    EXPECT_EQ(station.controllerValue("open_handles"), "0") << "the handle is closed again";
  }
}

}  // namespace
