// The entry lists of the two motion libraries (motionlib/api_entries.inc,
// dialogs_entries.inc): the maker's names in the order the station resolves
// them. The station's tables, the simulation libraries' exports and the
// Windows tests' expected names are all made from these lists, so a name
// renamed, dropped or moved here would agree with itself everywhere else;
// each list is therefore held here against its count and a fingerprint of
// its names in order. A change of a fingerprint is a change of the names
// the station binds: take it only with the libraries it must bind.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ios>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

struct ListedEntry {
  const char* name;
  int bytes;
  const char* use;
};

#define MOTION_ENTRY(name, bytes, use) {#name, bytes, #use},
const ListedEntry kApiList[] = {
#include "motionlib/api_entries.inc"
};
const ListedEntry kDialogsList[] = {
#include "motionlib/dialogs_entries.inc"
};
#undef MOTION_ENTRY

// 64-bit FNV-1a over each name followed by a line feed, in list order.
uint64_t fingerprintOf(const std::vector<ListedEntry>& entries) {
  uint64_t hash = 0xcbf29ce484222325u;
  for (const ListedEntry& entry : entries) {
    std::string line = std::string(entry.name) + "\n";
    for (unsigned char c : line) {
      hash ^= c;
      hash *= 0x100000001b3u;
    }
  }
  return hash;
}

bool isIdentifier(const char* name) {
  if (name[0] == '\0' || (name[0] >= '0' && name[0] <= '9')) return false;
  for (const char* c = name; *c != '\0'; ++c) {
    bool ok = (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') ||
              *c == '_';
    if (!ok) return false;
  }
  return true;
}

struct ListCase {
  const char* name;
  std::vector<ListedEntry> entries;
  size_t count;   // entries the station binds
  size_t called;  // of those, the ones it calls (typed slots)
  uint64_t fingerprint;
};
void PrintTo(const ListCase& row, std::ostream* out) { *out << row.name; }

const ListCase kLists[] = {
    {"Api", {std::begin(kApiList), std::end(kApiList)}, 149, 14, 0xea5f0982a880a718u},
    {"Dialogs", {std::begin(kDialogsList), std::end(kDialogsList)}, 17, 1, 0xd84a1582d6af233du},
};

class EntryList : public ::testing::TestWithParam<ListCase> {};

TEST_P(EntryList, HoldsTheBoundNamesInTheirOrder) {
  const ListCase& row = GetParam();
  EXPECT_EQ(row.entries.size(), row.count);
  std::string names;
  for (const ListedEntry& entry : row.entries) names += std::string("\n  ") + entry.name;
  const uint64_t fingerprint = fingerprintOf(row.entries);
  EXPECT_EQ(fingerprint, row.fingerprint) << "the list's names in order (fingerprint 0x" << std::hex
                                          << fingerprint << ") are now:" << names;
}

TEST_P(EntryList, EachEntryIsWellFormed) {
  const ListCase& row = GetParam();
  std::set<std::string> seen;
  size_t called = 0;
  for (const ListedEntry& entry : row.entries) {
    EXPECT_TRUE(isIdentifier(entry.name)) << entry.name;
    EXPECT_TRUE(seen.insert(entry.name).second) << "listed twice: " << entry.name;
    // __stdcall arguments occupy whole 32-bit slots; the stubs take up to 8.
    EXPECT_TRUE(entry.bytes >= 4 && entry.bytes <= 32 && entry.bytes % 4 == 0)
        << entry.name << " " << entry.bytes;
    const bool isCalled = std::strcmp(entry.use, "called") == 0;
    EXPECT_TRUE(isCalled || std::strcmp(entry.use, "bound") == 0) << entry.name << " " << entry.use;
    if (isCalled) ++called;
  }
  EXPECT_EQ(called, row.called);
}

INSTANTIATE_TEST_SUITE_P(Motionlib, EntryList, ::testing::ValuesIn(kLists),
                         [](const ::testing::TestParamInfo<ListCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
