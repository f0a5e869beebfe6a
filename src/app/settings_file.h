// The settings file vyr_eth.ini in the operator's application-data folder:
// read once when the main window is created, written when it is destroyed
// or the Windows session ends; and the discovery of the station's folders
// under s:\zel or c:\zel.
#pragma once

#include <windows.h>

// <application data>\Kinetic Vector\Production\vyr_eth.ini, creating the two
// folders on the way; the bare name when the folder cannot be obtained.
void computeSettingsFilePath(char (&path)[MAX_PATH]);

// Reads every key into the main window's record, checks the folders (asking
// whether to autodetect them when one is missing) and places the window.
// The record is a fresh one: a key the file lacks leaves its field as the
// record was made (see settings_table.h).
// A record without a settings file path is first given the operator's one
// (computeSettingsFilePath).
bool loadSettings(HWND mainWindow);

// Writes every key. When a key cannot be written (a read-only file, a
// missing folder) the others are still tried, then one box "Error" names the
// file and the first key's system error, and the result is false.
bool saveSettings(HWND mainWindow);

// Derives the seven folders from the root found on S: or C:. True when every
// derived folder exists; otherwise all seven are emptied and the operator is
// told, in a message box owned by the given window.
bool autodetectPaths(HWND owner);
