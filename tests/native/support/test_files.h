// Whole files and folder listings of the tests' scratch folders, and counting a text in another.
#pragma once

#include <string>
#include <vector>

namespace test_files {

std::string readFile(const std::string& path);
// Names in a folder, hidden ones included ("." and ".." left out), sorted.
std::vector<std::string> folderEntries(const std::string& path);
void writeFile(const std::string& path, const std::string& data);
// Counts the occurrences of needle in text.
int countOf(const std::string& text, const std::string& needle);

}  // namespace test_files
