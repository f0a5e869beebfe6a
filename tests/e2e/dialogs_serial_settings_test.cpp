// The serial settings dialog of the real station, driven from outside by
// control id: its lists and their order, what every control shows and
// stores (read back from the settings file at exit), the port list while
// connected, the line settings reaching the controller's console, Cancel
// re-applying them, and lists without a selection keeping their field.
//
// The console is a Linux pseudo-terminal, which always holds 8 data bits and
// no parity: only the baud rate and the stop bits the station sets can be
// read from it. Parity and data bits are checked in the settings file here
// and at the port in the Windows test dialogs_serial_settings_test.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "station_session.h"

namespace {

using station_ids::kAutoWrap;
using station_ids::kBaudList;
using station_ids::kCancel;
using station_ids::kDataBitsList;
using station_ids::kDisplayErrors;
using station_ids::kDtrDsr;
using station_ids::kLocalEcho;
using station_ids::kNewLine;
using station_ids::kOk;
using station_ids::kParityList;
using station_ids::kPortList;
using station_ids::kRtsCts;
using station_ids::kSerialSettings;
using station_ids::kStopBitsList;
using station_ids::kXonXoff;
using station_session::settingsValue;
using station_session::StationOptions;
using station_session::StationSession;
using station_session::winBuildDir;

const std::string kDialog = "\"VYR-ETH Serial Port Settings\"";
const std::string kAppTitle = "\"VYR-ETH Production Tests\"";

// Lists and boxes, in the order the rows below give them.
const int kLists[] = {kPortList, kBaudList, kDataBitsList, kParityList, kStopBitsList};
const int kBoxes[] = {kDtrDsr, kRtsCts, kXonXoff, kAutoWrap, kNewLine, kLocalEcho, kDisplayErrors};

std::string control(int id) { return kDialog + " " + std::to_string(id); }

void openSettings(StationSession& station) {
  station.command(kSerialSettings);
  ASSERT_EQ(station.drive("wait-dialog " + kDialog + " 10000"), "ok");
}

void closeSettings(StationSession& station, int button) {
  station.drive("click " + control(button));
  ASSERT_EQ(station.drive("gone " + kDialog + " 10000"), "ok");
}

// Ends the station through its window and returns the settings file it wrote.
std::string exitAndReadSettings(StationSession& station) {
  station.drive("close");
  EXPECT_EQ(station.waitForExit(15000), 0);
  return station.settingsText();
}

// The console line as the station set it, e.g. "baud=9600 data=8 parity=none stop=2".
std::string consoleLine(StationSession& station) {
  return station.controller().control("line").status;
}

// Waits until the console line reads `expected` (the station sets it on its
// own thread after the dialog has gone).
std::string waitForConsoleLine(StationSession& station, const std::string& expected) {
  std::string line;
  for (int i = 0; i < 100 && (line = consoleLine(station)) != expected; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return line;
}

// The entries of a list in order, "|"-separated. They are read one by one
// through the selection (a drop-down list's text is its selected entry):
// under Wine, reading an entry's text directly from another process gives
// only its first character.
std::string listEntries(StationSession& station, int id) {
  const std::string items = station.value("combo-items " + control(id));
  const long count = items.empty() ? 0 : std::count(items.begin(), items.end(), '|') + 1;
  std::string texts;
  for (long i = 0; i < count; ++i) {
    station.drive("combo-set " + control(id) + " " + std::to_string(i));
    texts += (i ? "|" : "") + station.value("get-text " + control(id));
  }
  return texts;
}

TEST(SerialSettingsDialog, ListsHoldTheirEntriesInOrder) {
  StationSession station;
  ASSERT_TRUE(station.started()) << station.error();
  openSettings(station);
  EXPECT_EQ(listEntries(station, kPortList), "COM1|COM2|COM3|COM4");
  EXPECT_EQ(listEntries(station, kBaudList),
            "110|300|600|1200|2400|4800|9600|14.4k|19.2k|38.4k|56k|128k|256k");
  EXPECT_EQ(listEntries(station, kDataBitsList), "5|6|7|8");
  EXPECT_EQ(listEntries(station, kParityList), "None|Even|Odd|Mark|Space");
  EXPECT_EQ(listEntries(station, kStopBitsList), "1|1.5|2");
  EXPECT_EQ(station.value("enabled " + control(kPortList)), "1")
      << "the port can change while unconnected";
  closeSettings(station, kCancel);
}

struct SerialRow {
  const char* name;
  const char* before;  // [Serial Port] keys of the settings file at start
  int shownEntries[5];
  int shownBoxes[7];
  int chosenEntries[5];
  int chosenBoxes[7];
  // What the settings file holds at exit: Port, BaudRate, ByteSize, Parity,
  // StopBits, FlowControl, AutoWrap, NewLine, LocalEcho, DisplayErrors.
  const char* stored[10];
};

const char* const kSerialKeys[] = {"Port",      "BaudRate",     "ByteSize", "Parity",
                                   "StopBits",  "FlowControl",  "AutoWrap", "NewLine",
                                   "LocalEcho", "DisplayErrors"};

// Every control shows its field and stores the entry or tick chosen; the
// rows together choose every parity and stop-bit entry and the baud rates
// whose texts are not their values.
TEST(SerialSettingsDialog, EveryControlShowsAndStoresItsField) {
  const SerialRow rows[] = {
      {"defaults; 56k stores 56000, Odd stores 1, 1.5 stores 1",
       "",
       {0, 9, 3, 0, 0},
       {0, 0, 0, 1, 0, 0, 1},
       {1, 10, 0, 2, 1},
       {0, 0, 0, 0, 1, 1, 0},
       {"2", "56000", "5", "1", "1", "0", "false", "true", "true", "false"}},
      {"all flow boxes unticked store 0; Even stores 2, 1 stores 0",
       "Port=4\r\nBaudRate=110\r\nByteSize=6\r\nParity=2\r\nStopBits=2\r\nFlowControl=7\r\n"
       "AutoWrap=false\r\nNewLine=true\r\nLocalEcho=true\r\nDisplayErrors=false\r\n",
       {3, 0, 1, 1, 2},
       {1, 1, 1, 0, 1, 1, 0},
       {0, 12, 1, 1, 0},
       {0, 0, 0, 1, 0, 0, 1},
       {"1", "256000", "6", "2", "0", "0", "true", "false", "false", "true"}},
      {"Mark stores 3, 2 stores 2, 14.4k stores 14400",
       "Port=3\r\nBaudRate=19200\r\nByteSize=7\r\nParity=1\r\nStopBits=1\r\nFlowControl=1\r\n",
       {2, 8, 2, 2, 1},
       {1, 0, 0, 1, 0, 0, 1},
       {2, 7, 3, 3, 2},
       {0, 1, 0, 1, 0, 0, 1},
       {"3", "14400", "8", "3", "2", "2", "true", "false", "false", "true"}},
      {"Space stores 4, 128k stores 128000",
       "BaudRate=14400\r\nParity=3\r\nStopBits=2\r\nFlowControl=2\r\n",
       {0, 7, 3, 3, 2},
       {0, 1, 0, 1, 0, 0, 1},
       {0, 11, 3, 4, 2},
       {0, 0, 1, 1, 0, 0, 1},
       {"1", "128000", "8", "4", "2", "4", "true", "false", "false", "true"}},
      {"None stores 0, 19.2k stores 19200",
       "BaudRate=128000\r\nParity=4\r\nFlowControl=4\r\n",
       {0, 11, 3, 4, 0},
       {0, 0, 1, 1, 0, 0, 1},
       {0, 8, 3, 0, 0},
       {1, 0, 1, 1, 0, 0, 1},
       {"1", "19200", "8", "0", "0", "5", "true", "false", "false", "true"}},
  };
  for (const SerialRow& row : rows) {
    SCOPED_TRACE(row.name);
    StationOptions options;
    options.extraSettings = std::string("[Serial Port]\r\n") + row.before;
    StationSession station(options);
    ASSERT_TRUE(station.started()) << station.error();
    openSettings(station);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(station.value("combo-get " + control(kLists[i])),
                std::to_string(row.shownEntries[i]))
          << "list " << kLists[i];
      station.drive("combo-set " + control(kLists[i]) + " " + std::to_string(row.chosenEntries[i]));
    }
    for (int i = 0; i < 7; ++i) {
      EXPECT_EQ(station.value("get-check " + control(kBoxes[i])), std::to_string(row.shownBoxes[i]))
          << "box " << kBoxes[i];
      station.drive("set-check " + control(kBoxes[i]) + " " + std::to_string(row.chosenBoxes[i]));
    }
    closeSettings(station, kOk);

    const std::string saved = exitAndReadSettings(station);
    for (int i = 0; i < 10; ++i)
      EXPECT_EQ(settingsValue(saved, "Serial Port", kSerialKeys[i]), row.stored[i])
          << kSerialKeys[i];
  }
}

// Design mend: a list that shows no selection (its stored value is none of
// its entries) keeps that field's value on OK.
TEST(SerialSettingsDialog, OkOnAListWithoutSelectionKeepsItsField) {
  StationOptions options;
  options.extraSettings =
      "[Serial Port]\r\nPort=9\r\nBaudRate=57600\r\nByteSize=4\r\nParity=7\r\nStopBits=3\r\n";
  StationSession station(options);
  ASSERT_TRUE(station.started()) << station.error();
  openSettings(station);
  for (int list : kLists)
    EXPECT_EQ(station.value("combo-get " + control(list)), "-1") << "list " << list;
  station.drive("set-check " + control(kAutoWrap) +
                " 0");  // Autowrap off: the boxes are still stored
  closeSettings(station, kOk);

  const std::string saved = exitAndReadSettings(station);
  EXPECT_EQ(settingsValue(saved, "Serial Port", "Port"), "9");
  EXPECT_EQ(settingsValue(saved, "Serial Port", "BaudRate"), "57600");
  EXPECT_EQ(settingsValue(saved, "Serial Port", "ByteSize"), "4");
  EXPECT_EQ(settingsValue(saved, "Serial Port", "Parity"), "7");
  EXPECT_EQ(settingsValue(saved, "Serial Port", "StopBits"), "3");
  EXPECT_EQ(settingsValue(saved, "Serial Port", "AutoWrap"), "false");
}

TEST(SerialSettingsDialog, WhileConnectedEvenParityAndOneStopBitReachTheLine) {
  StationOptions options;
  options.connect = true;
  options.extraSettings = "[Serial Port]\r\nBaudRate=9600\r\nParity=0\r\nStopBits=2\r\n";
  StationSession station(options);
  ASSERT_TRUE(station.started()) << station.error();
  EXPECT_EQ(consoleLine(station), "baud=9600 data=8 parity=none stop=2");

  openSettings(station);
  EXPECT_EQ(station.value("enabled " + control(kPortList)), "0")
      << "the port list is greyed while connected";
  EXPECT_EQ(station.value("combo-get " + control(kPortList)), "0") << "COM1 shown";
  station.drive("combo-set " + control(kBaudList) + " 8");      // 19.2k
  station.drive("combo-set " + control(kParityList) + " 1");    // Even
  station.drive("combo-set " + control(kStopBitsList) + " 0");  // 1
  closeSettings(station, kOk);

  // The pseudo-terminal shows parity none whatever was set (see the top).
  EXPECT_EQ(waitForConsoleLine(station, "baud=19200 data=8 parity=none stop=1"),
            "baud=19200 data=8 parity=none stop=1");
  EXPECT_EQ(station.value("count " + kAppTitle), "0") << "no \"Settings failed!\"";
  EXPECT_EQ(station.value("title"), "VYR-ETH - Connected");

  const std::string saved = exitAndReadSettings(station);
  EXPECT_EQ(settingsValue(saved, "Serial Port", "Port"), "1") << "OK keeps the port";
  EXPECT_EQ(settingsValue(saved, "Serial Port", "BaudRate"), "19200");
  EXPECT_EQ(settingsValue(saved, "Serial Port", "Parity"), "2");
  EXPECT_EQ(settingsValue(saved, "Serial Port", "StopBits"), "0");
}

// Sets the console's line behind the station's back, as a port that lost its
// settings would be.
bool disturbConsoleLine(const std::string& ptyLink) {
  const int fd = open(ptyLink.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  termios settings{};
  bool done = tcgetattr(fd, &settings) == 0;
  cfsetispeed(&settings, B2400);
  cfsetospeed(&settings, B2400);
  settings.c_cflag |= CSTOPB;
  done = done && tcsetattr(fd, TCSANOW, &settings) == 0;
  close(fd);
  return done;
}

TEST(SerialSettingsDialog, CancelWhileConnectedReappliesTheUnchangedSettings) {
  StationOptions options;
  options.connect = true;
  options.extraSettings = "[Serial Port]\r\nBaudRate=9600\r\nStopBits=0\r\n";
  StationSession station(options);
  ASSERT_TRUE(station.started()) << station.error();
  ASSERT_TRUE(disturbConsoleLine(winBuildDir() + "/wine-e2e/ports/com1"));
  ASSERT_EQ(consoleLine(station), "baud=2400 data=8 parity=none stop=2");

  openSettings(station);
  station.drive("combo-set " + control(kBaudList) + " 0");      // 110, then Cancel
  station.drive("combo-set " + control(kStopBitsList) + " 2");  // 2
  closeSettings(station, kCancel);

  EXPECT_EQ(waitForConsoleLine(station, "baud=9600 data=8 parity=none stop=1"),
            "baud=9600 data=8 parity=none stop=1")
      << "the stored settings, not the cancelled ones, are applied again";
  EXPECT_EQ(station.value("count " + kAppTitle), "0");
  const std::string saved = exitAndReadSettings(station);
  EXPECT_EQ(settingsValue(saved, "Serial Port", "BaudRate"), "9600");
  EXPECT_EQ(settingsValue(saved, "Serial Port", "StopBits"), "0");
}

}  // namespace
