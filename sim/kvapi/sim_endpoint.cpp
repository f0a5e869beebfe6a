// Resolution of the virtual controller's host and ports: environment over
// settings file over defaults, loopback only.
#include "sim_endpoint.h"

#include "loopback_address.h"

namespace kvsim {

// Any service other than Motion and Tftp gets the Ftp name here; the key and default-port
// functions below use the same fallback.
const char* portEnvironmentName(SimService service) {
  switch (service) {
    case SimService::Motion:
      return "VYR_SIM_MOTION_PORT";
    case SimService::Tftp:
      return "VYR_SIM_TFTP_PORT";
    default:
      return "VYR_SIM_FTP_PORT";
  }
}

const char* portIniKey(SimService service) {
  switch (service) {
    case SimService::Motion:
      return "MotionPort";
    case SimService::Tftp:
      return "TftpPort";
    default:
      return "FtpPort";
  }
}

uint16_t defaultPort(SimService service) {
  switch (service) {
    case SimService::Motion:
      return 7410;
    case SimService::Tftp:
      return 6969;
    default:
      return 2121;
  }
}

namespace {

// Names the key and the settings file for messages, as in "MotionPort= in " followed by the path,
// or by the bare file name when no path was recorded.
std::string iniOrigin(const SimSettingsInput& input, const char* key) {
  return std::string(key) + "= in " + (input.iniPath.empty() ? kSettingsFileName : input.iniPath);
}

}  // namespace

bool resolveSimPort(const SimSettingsInput& input, SimService service, uint16_t* port,
                    std::string* problem) {
  std::string text, origin;
  // A non-empty value ends the search even when it is invalid: a bad environment port is refused,
  // not replaced by the file's value or the default.
  if (!input.environmentPort.empty()) {
    text = input.environmentPort;
    origin = std::string("environment variable ") + portEnvironmentName(service);
  } else if (!input.iniPort.empty()) {
    text = input.iniPort;
    origin = iniOrigin(input, portIniKey(service));
  } else {
    *port = defaultPort(service);
    return true;
  }
  if (parsePortNumber(text, port)) return true;
  *problem = origin + " is '" + text + "', not a port number; give one from 1 to 65535";
  return false;
}

SimEndpoint resolveSimEndpoint(const SimSettingsInput& input, SimService service) {
  SimEndpoint endpoint;
  std::string origin;
  if (!input.environmentHost.empty()) {
    endpoint.host = input.environmentHost;
    origin = std::string("environment variable ") + kHostEnvironmentName;
  } else if (!input.iniHost.empty()) {
    endpoint.host = input.iniHost;
    origin = iniOrigin(input, kHostIniKey);
  } else {
    endpoint.host = kDefaultHost;
  }
  if (!parseLoopbackIpv4(endpoint.host, &endpoint.address)) {
    endpoint.problem =
        origin + " is '" + endpoint.host +
        "', not a loopback address; the simulation talks only to 127.0.0.0/8, e.g. 127.0.0.1";
    return endpoint;
  }
  // The port is resolved only after the host passes. ok is true only when both succeed, and
  // problem names the first one that failed.
  endpoint.ok = resolveSimPort(input, service, &endpoint.port, &endpoint.problem);
  return endpoint;
}

}  // namespace kvsim
