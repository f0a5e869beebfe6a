// The TCP services under pressure: the cap on connections of each service of
// the running simulator, a connection thread that cannot start, and accept
// failing for want of file descriptors (both in this process, on a service
// of its own over loopback).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "control_client.h"
#include "net.h"
#include "sim_launcher.h"
#include "tcp_service.h"
#include "child_programs.h"

namespace {

using Clock = std::chrono::steady_clock;

// Connects and reads the first line, after sending `request` if one is given.
std::string firstLine(uint16_t port, const std::string& request,
                      std::unique_ptr<vctl::LineReader>* keep = nullptr) {
  // Returns the line, "no connection: ..." or "<nothing>", so callers test for an expected prefix
  // with rfind(..., 0).
  std::string error;
  auto reader = std::make_unique<vctl::LineReader>();
  reader->fd = vctl::connectTcp("127.0.0.1", port, 3000, &error);
  if (reader->fd < 0) return "no connection: " + error;
  if (!request.empty()) vctl::sendAll(reader->fd, request + "\n");
  std::string line;
  int rc = vctl::readLine(*reader, &line, -1, 5000);
  // With keep given, the open connection passes to the caller and goes on holding one place in the
  // service's connection cap.
  if (keep) {
    *keep = std::move(reader);
  } else {
    vctl::closeFd(reader->fd);
  }
  return rc == 1 ? line : "<nothing>";
}

// For each service, opens connections up to kMaxConnectionsPerService, expects the next one to be
// refused, then frees one place and expects a later attempt to be served. The refusal texts expect
// the cap to be 64.
TEST(TcpServices, CapOnConnectionsPerService) {
  vctl::SimProcess sim(child_programs::simOptions(true));
  ASSERT_TRUE(sim.running()) << sim.error();
  ASSERT_TRUE(sim.control("reset").ok);  // the control service now holds this test's own connection
  struct Row {
    const char* service;
    int port;
    size_t alreadyOpen;
    const char* request;   // "" for FTP, which greets first
    const char* accepted;  // start of the first line when served
    const char* refused;
  };
  // The control row starts at 1 because sim.control already holds one control connection; FTP
  // needs no request, since its greeting is the first line.
  const Row rows[] = {
      {"ftp", sim.info().ftpPort, 0, "", "220 ", "421 too many connections (64 open)"},
      {"motion", sim.info().motionPort, 0, "status 1 1", "err -3",
       "err -1 too many connections (64 open)"},
      {"control", sim.info().controlPort, 1, "get mode", "ok firmware",
       "err too many connections (64 open)"},
  };
  for (const Row& r : rows) {
    uint16_t port = static_cast<uint16_t>(r.port);
    std::vector<std::unique_ptr<vctl::LineReader>> open;
    // Starts the count at alreadyOpen, so the new connections plus the existing one reach exactly
    // the cap.
    for (size_t i = r.alreadyOpen; i < vctl::kMaxConnectionsPerService; ++i) {
      // The empty slot is made first so that firstLine can move its reader into it. After a failed
      // connect the slot stays null and the ASSERT ends the test.
      open.emplace_back();
      std::string line = firstLine(port, r.request, &open.back());
      ASSERT_EQ(line.rfind(r.accepted, 0), 0u)
          << r.service << " connection " << i + 1 << ": " << line;
    }
    EXPECT_EQ(firstLine(port, r.request).rfind(r.refused, 0), 0u) << r.service;
    // Closes only the first connection, which frees exactly one place.
    vctl::closeFd(open.front()->fd);
    // The freed place is taken again once the server has seen the close.
    auto deadline = Clock::now() + std::chrono::seconds(10);
    std::string line;
    // Retries until the server has noticed the close: attempts made before that are refused like
    // the one before. The loop gives up after 10 s.
    do {
      line = firstLine(port, r.request);
    } while (line.rfind(r.accepted, 0) != 0 && Clock::now() < deadline);
    EXPECT_EQ(line.rfind(r.accepted, 0), 0u) << r.service << " after one closed: " << line;
    // Closes the remaining connections before the next service is tried.
    for (auto& reader : open) vctl::closeFd(reader->fd);
  }
  EXPECT_TRUE(child_programs::waitForEvent(sim, "ftp: connection refused: 64 open"));
}

// A service of this process on a free loopback port; each connection is
// greeted with "hello".
struct LocalService : ::testing::Test {
  vctl::Controller ctl;
  vctl::TcpService service;
  uint16_t port = 0;

  void SetUp() override {
    // stopFd is an eventfd; TearDown writes to it before it closes the service.
    ctl.stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    in_addr host{};
    ASSERT_TRUE(vctl::parseLoopbackAddress("127.0.0.1", &host));
    std::string error;
    service.name = "local";
    // Port 0 asks the system for a free port, and listenTcp writes the chosen port into `port` for
    // the clients.
    service.listenFd = vctl::listenTcp(host, 0, &port, &error);
    ASSERT_GE(service.listenFd, 0) << error;
  }
  // Not called by SetUp, so a test can change service.startThread before the service starts.
  void start() {
    std::string error;
    ASSERT_TRUE(vctl::startTcpService(
        ctl, service, [](vctl::Controller&, int fd) { vctl::sendAll(fd, "hello\n"); }, &error))
        << error;
  }
  void TearDown() override {
    uint64_t one = 1;
    // Signals stopFd before closeTcpService, then closes the eventfd only after the service is
    // closed.
    EXPECT_EQ(write(ctl.stopFd, &one, sizeof one), static_cast<ssize_t>(sizeof one));
    vctl::closeTcpService(service);
    close(ctl.stopFd);
  }
  // Copies the matching events while holding ctl.mu, so the caller can examine them after the lock
  // is released.
  std::vector<vctl::TimedText> eventsWith(const std::string& needle) {
    std::lock_guard<std::mutex> lock(ctl.mu);
    std::vector<vctl::TimedText> found;
    for (const vctl::TimedText& e : ctl.events)
      if (e.text.find(needle) != std::string::npos) found.push_back(e);
    return found;
  }
  // Polls every 5 ms until at least `count` matching events exist, or gives up after 10 s.
  bool waitForEvents(const std::string& needle, size_t count) {
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (eventsWith(needle).size() < count) {
      if (Clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
};

TEST_F(LocalService, ThreadThatCannotStartRefusesOnlyItsConnection) {
  int starts = 0;
  // The first start throws EAGAIN as a std::system_error, the way std::thread reports a thread
  // that cannot start; later starts run the body on a real thread.
  service.startThread = [&starts](std::function<void()> body) {
    if (++starts == 1)
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::thread(std::move(body));
  };
  start();
  EXPECT_EQ(firstLine(port, ""), "cannot start a session now; try again later");
  EXPECT_EQ(firstLine(port, ""), "hello") << "the next connection is served";
  EXPECT_EQ(eventsWith("local: connection refused: cannot start its thread").size(), 1u);
}

// Lowers the soft descriptor limit to at most 256 so the filling loop stays short, and leaves one
// descriptor free for the client. The service's accept runs in this same process, so it then fails
// with EMFILE.
TEST_F(LocalService, AcceptOutOfDescriptorsBacksOffAndRecovers) {
  start();
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
  rlimit low = old;
  low.rlim_cur = std::min<rlim_t>(old.rlim_cur, 256);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  // Take every descriptor but one; the client's socket takes that one.
  std::vector<int> fillers;
  for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) fillers.push_back(fd);
  // EMFILE shows that the loop stopped at the limit and not because of some other open error.
  ASSERT_EQ(errno, EMFILE);
  ASSERT_FALSE(fillers.empty());
  close(fillers.back());
  fillers.pop_back();
  std::string error;
  vctl::LineReader client;
  client.fd = vctl::connectTcp("127.0.0.1", port, 3000, &error);
  // Computed before any ASSERT, so the fillers are closed and the old limit is restored even when
  // the checks below fail.
  bool failedTwice =
      client.fd >= 0 && waitForEvents("local: accept failed (Too many open files)", 2);
  for (int fd : fillers) close(fd);
  setrlimit(RLIMIT_NOFILE, &old);
  ASSERT_GE(client.fd, 0) << error;
  ASSERT_TRUE(failedTwice) << "accept failed and was tried again";
  // At least two entries exist here, because failedTwice was asserted. The pauses are expected to
  // double: 50 ms, then 100 ms.
  std::vector<vctl::TimedText> failures = eventsWith("accept failed");
  EXPECT_NE(failures[0].text.find("accepting again in 50 ms"), std::string::npos)
      << failures[0].text;
  EXPECT_NE(failures[1].text.find("accepting again in 100 ms"), std::string::npos)
      << failures[1].text;
  EXPECT_GE(failures[1].ms - failures[0].ms, 50) << "the second try waited out the first pause";
  std::string line;
  // The pending connection is accepted and greeted once descriptors are free again.
  EXPECT_EQ(vctl::readLine(client, &line, -1, 10000), 1);
  EXPECT_EQ(line, "hello") << "served once descriptors are free again";
  vctl::closeFd(client.fd);
}

}  // namespace
