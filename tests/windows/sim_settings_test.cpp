// How the simulation libraries and tools find the virtual controller:
// strict loopback addresses and port numbers, the environment over
// vyr-sim.ini over the defaults, and reading both for real.
#include <gtest/gtest.h>

#include <windows.h>

#include <ostream>
#include <string>

#include "loopback_address.h"
#include "sim_endpoint.h"
#include "sim_settings.h"
#include "support/scratch_folder.h"

using scratch_folder::ScratchFolder;

namespace {

using kvsim::SimService;
using kvsim::SimSettingsInput;

struct AddressRow {
  const char* name;
  const char* text;
  bool accepted;
  uint32_t address;
};
// Lets googletest name a failing case by its row name rather than printing the struct's bytes.
void PrintTo(const AddressRow& row, std::ostream* out) { *out << row.name; }

const AddressRow kAddresses[] = {
    {"Usual", "127.0.0.1", true, 0x7f000001},
    {"TopOfRange", "127.255.255.254", true, 0x7ffffffe},
    {"LeadingZeros", "127.000.000.010", true, 0x7f00000a},
    {"OtherNetwork", "10.0.0.1", false, 0},
    {"JustAbove", "128.0.0.1", false, 0},
    {"Any", "0.0.0.0", false, 0},
    {"Name", "localhost", false, 0},
    {"ShortForm", "127.1", false, 0},
    {"FivePart", "127.0.0.1.5", false, 0},
    {"PartTooBig", "127.0.0.256", false, 0},
    {"FourDigits", "127.0.0.0001", false, 0},
    {"LeadingBlank", " 127.0.0.1", false, 0},
    {"TrailingBlank", "127.0.0.1 ", false, 0},
    {"Signed", "+127.0.0.1", false, 0},
    {"Empty", "", false, 0},
    {"Ipv6", "::1", false, 0},
};

class LoopbackAddress : public ::testing::TestWithParam<AddressRow> {};

TEST_P(LoopbackAddress, OnlyDottedAddressesIn127) {
  uint32_t address = 0;
  // The address is only checked for accepted rows; what a refusal leaves in it is not tested.
  EXPECT_EQ(kvsim::parseLoopbackIpv4(GetParam().text, &address), GetParam().accepted);
  if (GetParam().accepted) {
    EXPECT_EQ(address, GetParam().address);
  }
}

// The lambda makes each row name the test's name, so row names must stay unique and use only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Sim, LoopbackAddress, ::testing::ValuesIn(kAddresses),
                         [](const ::testing::TestParamInfo<AddressRow>& info) {
                           return std::string(info.param.name);
                         });

// Port text must be plain decimal from 1 to 65535: zero, 65536, trailing letters, a sign, a
// leading blank, a minus, a hex prefix and the empty string are all refused.
TEST(SimPortNumber, DecimalOneTo65535Only) {
  struct Row {
    const char* text;
    bool accepted;
    uint16_t port;
  } rows[] = {{"1", true, 1},      {"7410", true, 7410}, {"65535", true, 65535},
              {"0", false, 0},     {"65536", false, 0},  {"123456", false, 0},
              {"7410x", false, 0}, {"", false, 0},       {"+80", false, 0},
              {" 80", false, 0},   {"-1", false, 0},     {"0x1f", false, 0}};
  for (const Row& row : rows) {
    uint16_t port = 0;
    EXPECT_EQ(kvsim::parsePortNumber(row.text, &port), row.accepted) << "'" << row.text << "'";
    if (row.accepted) {
      EXPECT_EQ(port, row.port) << row.text;
    }
  }
}

struct EndpointRow {
  const char* name;
  SimService service;
  SimSettingsInput input;
  bool ok;
  const char* host;
  uint16_t port;
  // Text that the one-line problem must contain; accepted rows leave it empty and it is not looked
  // at for them.
  const char* problemMentions;  // for refusals
};
void PrintTo(const EndpointRow& row, std::ostream* out) { *out << row.name; }

// Builds the raw input for resolveSimEndpoint with a fixed ini path, so refusals of the file's
// values can be checked for naming that file; rows pass empty strings for what they leave unset.
SimSettingsInput given(const char* iniHost, const char* iniPort, const char* environmentHost,
                       const char* environmentPort) {
  SimSettingsInput input;
  input.iniPath = "C:\\station\\vyr-sim.ini";
  input.iniHost = iniHost;
  input.iniPort = iniPort;
  input.environmentHost = environmentHost;
  input.environmentPort = environmentPort;
  return input;
}

const EndpointRow kEndpoints[] = {
    {"MotionDefaults", SimService::Motion, given("", "", "", ""), true, "127.0.0.1", 7410, ""},
    {"TftpDefault", SimService::Tftp, given("", "", "", ""), true, "127.0.0.1", 6969, ""},
    {"FtpDefault", SimService::Ftp, given("", "", "", ""), true, "127.0.0.1", 2121, ""},
    {"SettingsFile", SimService::Motion, given("127.0.0.2", "7500", "", ""), true, "127.0.0.2",
     7500, ""},
    {"EnvironmentWins", SimService::Motion, given("127.0.0.2", "7500", "127.0.0.3", "7600"), true,
     "127.0.0.3", 7600, ""},
    {"EnvironmentPortOnly", SimService::Ftp, given("127.0.0.2", "2200", "", "2300"), true,
     "127.0.0.2", 2300, ""},
    {"HostOutsideLoopback", SimService::Motion, given("192.168.1.20", "", "", ""), false, "", 0,
     "Host= in C:\\station\\vyr-sim.ini"},
    {"EnvironmentHostName", SimService::Motion, given("", "", "localhost", ""), false, "", 0,
     "VYR_SIM_HOST"},
    {"BadSettingsPort", SimService::Tftp, given("", "69x", "", ""), false, "", 0, "TftpPort="},
    {"BadEnvironmentPort", SimService::Motion, given("", "7410", "", "0"), false, "", 0,
     "VYR_SIM_MOTION_PORT"},
};

class SimEndpoint : public ::testing::TestWithParam<EndpointRow> {};

TEST_P(SimEndpoint, EnvironmentOverSettingsOverDefaults) {
  const EndpointRow& row = GetParam();
  kvsim::SimEndpoint endpoint = kvsim::resolveSimEndpoint(row.input, row.service);
  EXPECT_EQ(endpoint.ok, row.ok) << endpoint.problem;
  if (row.ok) {
    EXPECT_EQ(endpoint.host, row.host);
    EXPECT_EQ(endpoint.port, row.port);
  } else {
    // A refusal must name where the bad value came from, the ini key with the file's path or the
    // environment variable, and fit on one line.
    EXPECT_NE(endpoint.problem.find(row.problemMentions), std::string::npos) << endpoint.problem;
    EXPECT_EQ(endpoint.problem.find('\n'), std::string::npos) << "one line";
  }
}

INSTANTIATE_TEST_SUITE_P(Sim, SimEndpoint, ::testing::ValuesIn(kEndpoints),
                         [](const ::testing::TestParamInfo<EndpointRow>& info) {
                           return std::string(info.param.name);
                         });

TEST(SimSettingsFile, ReadsTheFileBesideAndTheEnvironment) {
  ScratchFolder folder;
  // CRLF line ends as a Windows-written file has them; there is no FtpPort key, so the Ftp read
  // below shows an absent key.
  folder.write("vyr-sim.ini",
               "[Controller]\r\nHost=127.0.0.9\r\nMotionPort=7777\r\nTftpPort=6000\r\n");
  // Clearing the variables first keeps values from the machine running the test out of the
  // results; only the TFTP port is set, to 6100.
  SetEnvironmentVariableA("VYR_SIM_HOST", nullptr);
  SetEnvironmentVariableA("VYR_SIM_MOTION_PORT", nullptr);
  SetEnvironmentVariableA("VYR_SIM_TFTP_PORT", "6100");

  SimSettingsInput motion = kvsim::readSimSettings(folder.path(), SimService::Motion);
  EXPECT_EQ(motion.iniHost, "127.0.0.9");
  EXPECT_EQ(motion.iniPort, "7777");
  EXPECT_EQ(motion.environmentPort, "");
  SimSettingsInput tftp = kvsim::readSimSettings(folder.path(), SimService::Tftp);
  EXPECT_EQ(tftp.iniPort, "6000");
  EXPECT_EQ(tftp.environmentPort, "6100");
  SimSettingsInput ftp = kvsim::readSimSettings(folder.path(), SimService::Ftp);
  EXPECT_EQ(ftp.iniPort, "") << "no FtpPort in the file";

  ScratchFolder empty;
  // A folder without vyr-sim.ini gives empty values rather than a failure.
  SimSettingsInput none = kvsim::readSimSettings(empty.path(), SimService::Motion);
  EXPECT_EQ(none.iniHost, "");
  EXPECT_EQ(none.iniPort, "");
  // Removed again so the variable does not reach later tests; failed EXPECTs above do not stop the
  // test before this line.
  SetEnvironmentVariableA("VYR_SIM_TFTP_PORT", nullptr);
}

TEST(SimSettingsFile, ModuleFolderIsTheExecutablesFolder) {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string exe = path;
  // moduleFolder keeps the trailing separator, so the expected value is the exe path up to and
  // including its last backslash or slash; both nullptr and the address of a function linked into
  // the exe must give it.
  EXPECT_EQ(kvsim::moduleFolder(nullptr), exe.substr(0, exe.find_last_of("\\/") + 1));
  EXPECT_EQ(kvsim::moduleFolder(reinterpret_cast<const void*>(&kvsim::moduleFolder)),
            exe.substr(0, exe.find_last_of("\\/") + 1))
      << "a function linked into the exe";
}

}  // namespace
