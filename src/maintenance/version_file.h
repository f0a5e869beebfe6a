// The firmware version kept on the station: the first line of version.txt
// in the firmware-images folder, and the texts of the version boxes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

constexpr char kVersionFileName[] = "version.txt";

// The line is read into a buffer of this size: at most 79 characters.
constexpr size_t kVersionLineBufferSize = 80;

// The file's first line as read in text mode (its line end kept), empty for
// a file without any line; nothing when the file cannot be opened.
std::optional<std::string> readVersionLine(const std::string& path);

std::string versionMessage(const std::string& line);
std::string versionFileErrorMessage(const std::string& path);
