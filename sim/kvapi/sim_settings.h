// Reads the virtual controller's whereabouts for a simulation library or a
// stand-in tool: vyr-sim.ini beside the module (DLL or exe) and the
// environment (see sim_endpoint.h for the keys and the precedence).
#pragma once

#include <string>

#include "sim_endpoint.h"

namespace kvsim {

// Folder (with trailing backslash) of the module that holds `address`
// (a function of that module); the exe's folder when address is null.
std::string moduleFolder(const void* address);

// The texts found in folder\vyr-sim.ini and in the environment.
SimSettingsInput readSimSettings(const std::string& folder, SimService service);

}  // namespace kvsim
