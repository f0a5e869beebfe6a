// The simulation libraries offer exactly the entry names the station binds,
// undecorated, as read from their export directories; the variants lack
// exactly one; the station's binding accepts the complete libraries and
// refuses the variants, and fills each slot of its tables, in the order of
// its entry lists, with the library's own export of that slot's name; and
// every entry that is only a stub removes its arguments from the stack and
// returns -9.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "expect/motion_entry_names.h"
#include "motionlib/motion_library.h"
#include "support/scratch_folder.h"
#include "support/stack_call.h"

using motion_entry_names::apiEntryNames;
using motion_entry_names::dialogsEntryNames;
using scratch_folder::windowsPath;
using stack_call::callMeasuringStack;
using stack_call::StackArguments;

namespace {

// The names a module exports, from its export directory, in table order.
std::vector<std::string> exportedNames(HMODULE module) {
  std::vector<std::string> names;
  const char* base = reinterpret_cast<const char*>(module);
  auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  auto nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (directory.VirtualAddress == 0) return names;
  auto exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
  auto nameOffsets = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) names.push_back(base + nameOffsets[i]);
  return names;
}

struct LibraryCase {
  const char* name;
  const char* path;
  bool api;             // kvapi32.dll (else kvdlg32.dll)
  const char* leftOut;  // the one entry missing, or ""
};
void PrintTo(const LibraryCase& row, std::ostream* out) { *out << row.name; }

const LibraryCase kLibraries[] = {
    {"CompleteApi", SIM_STATION_DIR "/kvapi32.dll", true, ""},
    {"CompleteDialogs", SIM_STATION_DIR "/kvdlg32.dll", false, ""},
    {"ApiLackingLast", SIM_VARIANTS_DIR "/api-lacking-last/kvapi32.dll", true, "KVGetDigitalIOEx"},
    {"DialogsLackingOne", SIM_VARIANTS_DIR "/dialogs-lacking-one/kvdlg32.dll", false,
     "KVDLG_ModuleDescEx"},
};

class LibraryExports : public ::testing::TestWithParam<LibraryCase> {};

TEST_P(LibraryExports, ExactlyTheListedNamesUndecorated) {
  const LibraryCase& row = GetParam();
  HMODULE library = LoadLibraryA(windowsPath(row.path).c_str());
  ASSERT_NE(library, nullptr) << row.path << " error " << GetLastError();

  std::vector<std::string> expected;
  for (const std::string& name : row.api ? apiEntryNames() : dialogsEntryNames())
    if (name != row.leftOut) expected.push_back(name);
  std::vector<std::string> exported = exportedNames(library);
  for (const std::string& name : exported)
    EXPECT_EQ(name.find('@'), std::string::npos) << "decorated: " << name;
  std::sort(expected.begin(), expected.end());
  std::sort(exported.begin(), exported.end());
  EXPECT_EQ(exported, expected);

  for (const std::string& name : expected)
    EXPECT_NE(GetProcAddress(library, name.c_str()), nullptr) << name;
  if (row.leftOut[0] != '\0') {
    EXPECT_EQ(GetProcAddress(library, row.leftOut), nullptr);
  }
  FreeLibrary(library);
}

INSTANTIATE_TEST_SUITE_P(Sim, LibraryExports, ::testing::ValuesIn(kLibraries),
                         [](const ::testing::TestParamInfo<LibraryCase>& info) {
                           return std::string(info.param.name);
                         });

// The station's own binding, with each folder first in the DLL search.
struct BindingCase {
  const char* name;
  const char* folder;
  int apiResult;
  int dialogsResult;
  int apiFilled;  // slots filled, all at the front of the table
  int dialogsFilled;
};
void PrintTo(const BindingCase& row, std::ostream* out) { *out << row.name; }

const BindingCase kBindings[] = {
    {"Complete", SIM_STATION_DIR, kBindOk, kBindOk, 149, 17},
    {"ApiLackingLast", SIM_VARIANTS_DIR "/api-lacking-last", kBindEntryMissing,
     kBindLibraryNotLoaded, 148, 0},
    {"DialogsLackingOne", SIM_VARIANTS_DIR "/dialogs-lacking-one", kBindLibraryNotLoaded,
     kBindEntryMissing, 0, 16},
};

// The slots of an entry table in their order.
template <typename Table>
std::vector<FARPROC> slotsOf(const Table& table) {
  std::vector<FARPROC> slots(sizeof(Table) / sizeof(FARPROC));
  std::memcpy(slots.data(), &table, sizeof(Table));
  return slots;
}

// How many slots of an entry table are filled; -1 when a filled slot follows
// an empty one.
template <typename Table>
int filledSlots(const Table& table) {
  std::vector<FARPROC> slots = slotsOf(table);
  int filled = 0;
  for (int i = 0; i < static_cast<int>(slots.size()); ++i) {
    if (slots[i] == nullptr) continue;
    if (filled != i) return -1;
    ++filled;
  }
  return filled;
}

// Each filled slot holds the loaded library's export of the name at its
// place in the list, name by name in order. The exports must be distinct
// entries for this to tell slots apart.
template <typename Table>
void expectSlotsHoldTheirNames(const Table& table, const char* moduleName,
                               const std::vector<std::string>& names) {
  std::vector<FARPROC> slots = slotsOf(table);
  ASSERT_EQ(slots.size(), names.size()) << moduleName;
  HMODULE library = GetModuleHandleA(moduleName);
  if (library == nullptr) return;  // not loaded: nothing bound
  std::vector<void*> seen;
  for (size_t i = 0; i < slots.size(); ++i) {
    void* exported = reinterpret_cast<void*>(GetProcAddress(library, names[i].c_str()));
    if (exported != nullptr) {
      EXPECT_EQ(std::count(seen.begin(), seen.end(), exported), 0)
          << moduleName << ": " << names[i] << " shares its entry with another name";
      seen.push_back(exported);
    }
    if (slots[i] == nullptr) continue;
    EXPECT_EQ(reinterpret_cast<void*>(slots[i]), exported)
        << moduleName << ": slot " << i << " does not hold " << names[i];
  }
}

class StationBinding : public ::testing::TestWithParam<BindingCase> {};

TEST_P(StationBinding, AcceptsCompleteLibrariesOnly) {
  const BindingCase& row = GetParam();
  ASSERT_TRUE(SetDllDirectoryA(windowsPath(row.folder).c_str())) << GetLastError();
  EXPECT_EQ(bindApiLibrary(), row.apiResult);
  EXPECT_EQ(bindDialogsLibrary(), row.dialogsResult);
  // Slots are filled in resolution order up to the first missing name; the
  // tables start empty in this process.
  EXPECT_EQ(filledSlots(apiEntries), row.apiFilled);
  EXPECT_EQ(filledSlots(dialogsEntries), row.dialogsFilled);
  if (row.apiResult == kBindOk) {
    EXPECT_EQ(reinterpret_cast<void*>(apiEntries.zelcmdex),
              reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kvapi32.dll"), "zelcmdex")))
        << "each slot holds the entry of its own name";
  }
  expectSlotsHoldTheirNames(apiEntries, "kvapi32.dll", apiEntryNames());
  expectSlotsHoldTheirNames(dialogsEntries, "kvdlg32.dll", dialogsEntryNames());
}

INSTANTIATE_TEST_SUITE_P(Sim, StationBinding, ::testing::ValuesIn(kBindings),
                         [](const ::testing::TestParamInfo<BindingCase>& info) {
                           return std::string(info.param.name);
                         });

// The stubs as the libraries were built: the bound entries of the lists.
struct StubRow {
  const char* name;
  uint32_t bytes;
};
#define MOTION_ENTRY(name, bytes, use) STUB_ROW_##use(name, bytes)
#define STUB_ROW_bound(name, bytes) {#name, bytes},
#define STUB_ROW_called(name, bytes)
const StubRow kApiStubs[] = {
#include "motionlib/api_entries.inc"
};
const StubRow kDialogsStubs[] = {
#include "motionlib/dialogs_entries.inc"
};  // namespace
#undef STUB_ROW_called
#undef STUB_ROW_bound
#undef MOTION_ENTRY

void expectStubsInert(const char* path, const StubRow* rows, size_t count, size_t expectedCount) {
  HMODULE library = LoadLibraryA(windowsPath(path).c_str());
  ASSERT_NE(library, nullptr) << path << " error " << GetLastError();
  EXPECT_EQ(count, expectedCount);
  for (size_t i = 0; i < count; ++i) {
    FARPROC entry = GetProcAddress(library, rows[i].name);
    ASSERT_NE(entry, nullptr) << rows[i].name;
    StackArguments arguments;
    for (uint32_t word = 0; word < rows[i].bytes / 4; ++word) arguments.integer(0x5a5a0000u + word);
    int32_t result = 0;
    EXPECT_EQ(callMeasuringStack(entry, arguments, &result), 0)
        << rows[i].name << " left bytes on the stack";
    EXPECT_EQ(result, -9) << rows[i].name;
  }
}

TEST(SimStubs, ApiStubsReturnNotSimulatedAndBalanceTheStack) {
  expectStubsInert(SIM_STATION_DIR "/kvapi32.dll", kApiStubs,
                   sizeof kApiStubs / sizeof kApiStubs[0], 149 - 14);
}

TEST(SimStubs, DialogsStubsReturnNotSimulatedAndBalanceTheStack) {
  expectStubsInert(SIM_STATION_DIR "/kvdlg32.dll", kDialogsStubs,
                   sizeof kDialogsStubs / sizeof kDialogsStubs[0], 17 - 1);
}

}  // namespace
