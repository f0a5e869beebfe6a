// Where the virtual controller is: host and port of one of its services,
// from the settings file vyr-sim.ini ([Controller] Host, MotionPort,
// TftpPort, FtpPort) and the environment (VYR_SIM_HOST, VYR_SIM_MOTION_PORT,
// VYR_SIM_TFTP_PORT, VYR_SIM_FTP_PORT); the environment wins, the defaults
// are 127.0.0.1 and ports 7410, 6969, 2121. Platform-free: the values are
// read by sim_settings.cpp.
#pragma once

#include <cstdint>
#include <string>

namespace kvsim {

enum class SimService { Motion, Tftp, Ftp };

const char* portEnvironmentName(SimService service);
const char* portIniKey(SimService service);
uint16_t defaultPort(SimService service);

constexpr const char* kHostEnvironmentName = "VYR_SIM_HOST";
constexpr const char* kHostIniKey = "Host";
constexpr const char* kSettingsFileName = "vyr-sim.ini";
constexpr const char* kSettingsSection = "Controller";
constexpr const char* kDefaultHost = "127.0.0.1";

// The raw texts found; empty means not given.
struct SimSettingsInput {
  std::string iniPath;  // for messages
  std::string iniHost, iniPort;
  std::string environmentHost, environmentPort;
};

struct SimEndpoint {
  bool ok = false;
  uint32_t address = 0;  // host byte order
  std::string host;      // dotted text
  uint16_t port = 0;
  std::string problem;  // one line, when !ok
};

// Port of the service: environment, else settings file, else default.
bool resolveSimPort(const SimSettingsInput& input, SimService service, uint16_t* port,
                    std::string* problem);

// Host and port; a host outside 127.0.0.0/8 (or not dotted IPv4) is refused.
SimEndpoint resolveSimEndpoint(const SimSettingsInput& input, SimService service);

}  // namespace kvsim
