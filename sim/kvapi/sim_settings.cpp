// Win32 side of the settings lookup: the module's folder, the private
// profile file beside it, the environment variables.
#include "sim_settings.h"

#include <windows.h>

namespace kvsim {

namespace {

std::string environmentValue(const char* name) {
  char buffer[512];
  DWORD length = GetEnvironmentVariableA(name, buffer, sizeof buffer);
  // Zero means the variable is unset or empty; a length not below the buffer size means the value
  // did not fit, so an over-long value counts as not given.
  if (length == 0 || length >= sizeof buffer) return std::string();
  return std::string(buffer, length);
}

std::string iniValue(const std::string& path, const char* key) {
  char buffer[512];
  // A missing key gives the "" default, so length is 0 and the value is empty; a value longer than
  // the buffer is cut.
  DWORD length =
      GetPrivateProfileStringA(kSettingsSection, key, "", buffer, sizeof buffer, path.c_str());
  return std::string(buffer, length);
}

}  // namespace

std::string moduleFolder(const void* address) {
  HMODULE module = nullptr;
  // UNCHANGED_REFCOUNT finds the module holding the function without taking a reference on it; if
  // the lookup fails, module stays null and the exe's path is used.
  if (address != nullptr && !GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                                    GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                                static_cast<LPCSTR>(address), &module))
    module = nullptr;
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
  // A path cut at MAX_PATH is treated as no folder.
  if (length == 0 || length >= MAX_PATH) return std::string();
  std::string folder(path, length);
  size_t slash = folder.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

SimSettingsInput readSimSettings(const std::string& folder, SimService service) {
  SimSettingsInput input;
  input.iniPath = folder + kSettingsFileName;
  // With an empty folder the path would be a bare file name, which the profile functions look for
  // outside the module's folder. So the file is read only from a known folder and only if it
  // exists, while the environment is read in every case.
  if (!folder.empty() && GetFileAttributesA(input.iniPath.c_str()) != INVALID_FILE_ATTRIBUTES) {
    input.iniHost = iniValue(input.iniPath, kHostIniKey);
    input.iniPort = iniValue(input.iniPath, portIniKey(service));
  }
  input.environmentHost = environmentValue(kHostEnvironmentName);
  input.environmentPort = environmentValue(portEnvironmentName(service));
  return input;
}

}  // namespace kvsim
