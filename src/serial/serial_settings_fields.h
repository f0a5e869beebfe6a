// The serial settings dialog without its window: the ids of its controls,
// the entries of its lists with the values they stand for, and the
// flow-control bits kept by its three boxes. The dialog itself
// (serial_settings_dialog.cpp) shows and stores through these.
#pragma once

#include <cstdint>

// Controls of "SerialSettingsDlgBox" (the same numbers as in its template).
constexpr int kPortList = 4000;
constexpr int kBaudList = 4010;
constexpr int kDataBitsList = 4020;
constexpr int kParityList = 4030;
constexpr int kStopBitsList = 4040;
constexpr int kDtrDsrBox = 4050;
constexpr int kRtsCtsBox = 4060;
constexpr int kXonXoffBox = 4070;
constexpr int kAutoWrapBox = 4080;
constexpr int kNewLineBox = 4090;
constexpr int kLocalEchoBox = 4100;
constexpr int kFontButton = 4110;
constexpr int kDisplayErrorsBox = 4120;

// The lists filled from the string table: the text of entry i has the id
// first + 10 * i, its item data is values[i].
struct StringTableList {
  int firstStringId;
  const uint32_t* values;
  int count;
};
constexpr int kStringIdStep = 10;
constexpr int kListStringLength = 81;  // buffer for one entry's text

extern const StringTableList kBaudEntries;      // "110" .. "256k" from 4200, 13 entries
extern const StringTableList kParityEntries;    // "None" .. "Space" from 4400, 5 entries
extern const StringTableList kStopBitsEntries;  // "1", "1.5", "2" from 4500, 3 entries

// The port list holds COM1..COM4 (entry i is port i + 1), the data-bits list
// 5..8 (entry i is i + 5); neither has item data.
constexpr int kPortEntryCount = 4;
constexpr int kFirstDataBits = 5;
constexpr int kDataBitsEntryCount = 4;

// The flow-control setting rebuilt from the three boxes (1 DTR/DSR,
// 2 RTS/CTS, 4 XON/XOFF); every other bit is cleared.
uint8_t flowControlFromBoxes(bool dtrDsr, bool rtsCts, bool xonXoff);
