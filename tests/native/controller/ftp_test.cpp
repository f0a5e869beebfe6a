// The FTP server against our own client and, where present, curl: uploads
// into /update and /home/user, refusals of other places, and refusal while
// the boot monitor runs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>

#include "control_client.h"
#include "sim_launcher.h"
#include "test_support.h"

namespace {

struct Ftp : ::testing::Test {
    vctl::SimProcess sim{vtest::simOptions(true)};
    uint16_t port = 0;
    void SetUp() override {
        ASSERT_TRUE(sim.running()) << sim.error();
        port = static_cast<uint16_t>(sim.info().ftpPort);
    }
    std::string stored(const std::string& rel) { return vtest::readFile(sim.info().root + "/" + rel); }
    void login(vtest::FtpClient& c) {
        std::string greeting;
        ASSERT_TRUE(vtest::ftpConnect(c, port, &greeting));
        ASSERT_EQ(greeting.substr(0, 3), "220") << greeting;
        ASSERT_EQ(vtest::ftpCommand(c, "USER anonymous").substr(0, 3), "331");
        ASSERT_EQ(vtest::ftpCommand(c, "PASS me@").substr(0, 3), "230");
    }
};

TEST_F(Ftp, StationStyleUploads) {
    struct Row {
        const char* folder;
        const char* name;
        const char* code;
        const char* storedAs;  // nullptr: nothing stored
    };
    const Row rows[] = {
        {"/update", "vovede5084_axis8.hex", "226", "update/vovede5084_axis8.hex"},
        {"/update", "gatefab_5040.hex", "226", "update/gatefab_5040.hex"},
        {"/home/user", "5084_310_test.vyr1", "226", "home/user/5084_310_test.vyr1"},
        {"/home/user/", "home_all.vyr1", "226", "home/user/home_all.vyr1"},
        {"/etc", "passwd", "550", nullptr},
        {"/update/..", "x", "550", nullptr},
        {"/home", "x.vyr1", "550", nullptr},
        {"/update", "../escape", "553", nullptr},
        {"/update", "/etc/passwd", "550", nullptr},
        {"/update", "/home/user/abs.vyr1", "226", "home/user/abs.vyr1"},
        {"/update", "sub/x.hex", "550", nullptr},
    };
    for (const Row& r : rows) {
        std::string data = std::string("data for ") + r.name + "\r\n\x01\xff";
        std::string reply = vtest::ftpUpload(port, r.folder, r.name, data);
        EXPECT_EQ(reply.substr(0, 3), r.code) << r.folder << " " << r.name << ": " << reply;
        if (r.storedAs) {
            EXPECT_EQ(stored(r.storedAs), data) << r.storedAs;
        }
    }
    vctl::ControlReply files = sim.control("files");
    EXPECT_EQ(files.lines.size(), 5u);
    for (const std::string& f : files.lines) EXPECT_EQ(f.find(".part"), std::string::npos) << f;
    vctl::ControlReply events = sim.control("events");
    int storedEvents = 0;
    for (const std::string& e : events.lines) storedEvents += e.find("ftp stored") != std::string::npos;
    EXPECT_EQ(storedEvents, 5);
}

TEST_F(Ftp, SessionCommands) {
    vtest::FtpClient c;
    std::string greeting;
    ASSERT_TRUE(vtest::ftpConnect(c, port, &greeting));
    EXPECT_EQ(vtest::ftpCommand(c, "PWD").substr(0, 3), "530");
    EXPECT_EQ(vtest::ftpCommand(c, "PASS x").substr(0, 3), "503");
    EXPECT_EQ(vtest::ftpCommand(c, "USER tech").substr(0, 3), "331");
    EXPECT_EQ(vtest::ftpCommand(c, "PASS x").substr(0, 3), "230");
    struct Row {
        const char* command;
        const char* reply;
    };
    const Row rows[] = {
        {"SYST", "215 UNIX"},  {"FEAT", "211 End"},         {"NOOP", "200"},
        {"PWD", "257 \"/\""},  {"CWD /home/user", "250"},   {"PWD", "257 \"/home/user\""},
        {"CDUP", "250"},       {"PWD", "257 \"/home\""},    {"CWD user", "250"},
        {"TYPE I", "200"},     {"TYPE E", "504"},           {"MODE S", "200"},
        {"PORT 127,0,0,1,4,1", "502"}, {"EPRT |1|127.0.0.1|1025|", "502"},
        {"STOR nothing.txt", "425"}, {"RETR x", "550"},   {"MKD new", "550"},
        {"XYZZY", "502"},
    };
    for (const Row& r : rows) {
        std::string reply = vtest::ftpCommand(c, r.command);
        EXPECT_EQ(reply.compare(0, strlen(r.reply), r.reply), 0) << r.command << ": " << reply;
    }
    ASSERT_EQ(vtest::ftpCommand(c, "TYPE A").substr(0, 3), "200");
    EXPECT_EQ(vtest::ftpStore(c, "ascii.vyr1", "a\r\nb\r\n").substr(0, 3), "226");
    EXPECT_EQ(stored("home/user/ascii.vyr1"), "a\nb\n") << "ASCII type stores plain line feeds";
    EXPECT_EQ(vtest::ftpCommand(c, "QUIT").substr(0, 3), "221");
}

TEST_F(Ftp, RefusedInBootMonitorAndByFault) {
    struct Row {
        const char* setup;
        const char* text;
    };
    const Row rows[] = {
        {"mode pmon", "boot monitor"},
        {"fault ftp refuse", "fault 'ftp refuse'"},
    };
    for (const Row& r : rows) {
        ASSERT_TRUE(sim.control("reset").ok);
        ASSERT_TRUE(sim.control(r.setup).ok);
        vtest::FtpClient c;
        std::string greeting;
        ASSERT_TRUE(vtest::ftpConnect(c, port, &greeting));
        EXPECT_EQ(greeting.substr(0, 3), "421") << r.setup;
        EXPECT_NE(greeting.find(r.text), std::string::npos) << greeting;
    }
}

TEST_F(Ftp, CurlUploadsIntoBothFolders) {
    if (access("/usr/bin/curl", X_OK) != 0) GTEST_SKIP() << "curl is not installed";
    std::string local = sim.tempDir + "/vovede5004.hex";
    vtest::writeFile(local, "S00600004844521B\n");
    for (const char* folder : {"update", "home/user"}) {
        vtest::RunResult r = vtest::runProgram(
            {"/usr/bin/curl", "-sS", "--max-time", "20", "-T", local,
             "ftp://127.0.0.1:" + std::to_string(port) + "/" + folder + "/"},
            30000);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(stored(std::string(folder) + "/vovede5004.hex"), "S00600004844521B\n") << folder;
    }
    vtest::RunResult refused = vtest::runProgram(
        {"/usr/bin/curl", "-sS", "--max-time", "20", "-T", local, "ftp://127.0.0.1:" + std::to_string(port) + "/etc/"},
        30000);
    EXPECT_NE(refused.exitCode, 0);
}

}  // namespace
