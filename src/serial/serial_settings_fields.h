// The serial settings dialog without its window (its control and string ids
// are in res/serial_settings_ids.h): the entries of its lists with the values they stand for, and
// the flow-control bits kept by its three boxes. The dialog itself (serial_settings_dialog.cpp)
// shows and stores through these.
#pragma once

#include <cstdint>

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
