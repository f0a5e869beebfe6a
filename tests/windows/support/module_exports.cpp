// A module's export names, read from its export directory (see the header).
#include "support/module_exports.h"

namespace module_exports {

std::vector<std::string> exportedNames(HMODULE module) {
  std::vector<std::string> names;
  const char* base = reinterpret_cast<const char*>(module);
  auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  // e_lfanew is the offset from the DOS header to the NT headers, which are read with the 32-bit
  // layout. Every address in the image is an RVA added to the module's base.
  auto nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  // A module with no export directory yields an empty list.
  if (directory.VirtualAddress == 0) return names;
  auto exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
  auto nameOffsets = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  // AddressOfNames is an array of NumberOfNames RVAs, each pointing to a NUL-terminated name.
  // Exports that have only an ordinal are not listed.
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) names.push_back(base + nameOffsets[i]);
  return names;
}

}  // namespace module_exports
