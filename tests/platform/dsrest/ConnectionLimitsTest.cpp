// What keeps the server reachable when clients hold connections without finishing requests:
// the header timeout, the cap on connections, and the back-off when descriptors run out (that
// last one in a server process of its own, whose descriptor limit the test lowers).

#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/platform/dsrest/TestServer.h"
#include "tests/support/TestClient.h"

namespace ovisto::dsrest {

using testing::TestClient;
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Seconds until the server closes the client's connection (at most 10).
double SecondsUntilClosed(TestClient& client) {
  const auto start = Clock::now();
  client.ServerClosed();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

const std::string kPartialHeader = "GET " + Rest("Echo/x") + " HTTP/1.1\r\nHost: 127.";

struct SlowCase {
  const char* name;
  bool answerFirst;     // one request answered before the case's wait
  std::string partial;  // bytes sent, then nothing
  double atMost;        // the connection is closed before this
};

// Header timeout 300 ms, idle timeout 10 s: a connection that does not finish its request's
// header in time is closed long before the idle timeout; an idle kept-alive one is not.
TEST(ConnectionLimits, ARequestHeaderMustBeCompleteWithinTheHeaderTimeout) {
  auto settings = TestSettings();
  settings.headerTimeout = 300ms;
  settings.idleTimeout = 10s;
  auto server = StartTestServer(settings);
  const std::vector<SlowCase> cases = {
      {"new connection sending nothing", false, "", 3},
      {"new connection with half a header", false, kPartialHeader, 3},
      {"kept alive, then half a header", true, kPartialHeader, 3},
  };
  for (const SlowCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestClient client(server->Port());
    if (c.answerFirst) {
      ASSERT_EQ(client.Get(Rest("Echo/x")).result_int(), 200u);
    }
    if (!c.partial.empty()) client.Write(c.partial);
    EXPECT_LT(SecondsUntilClosed(client), c.atMost);
  }
  TestClient idle(server->Port());
  ASSERT_EQ(idle.Get(Rest("Echo/x")).result_int(), 200u);
  std::this_thread::sleep_for(800ms);
  EXPECT_EQ(idle.Get(Rest("Echo/y")).result_int(), 200u) << "an idle kept-alive connection stays";
  // A header that trickles in within the timeout is served.
  TestClient trickle(server->Port());
  trickle.Write(kPartialHeader);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(trickle.SendRaw("0.0.1\r\n\r\n").result_int(), 200u);
}

// At the cap a new connection closes the one that has waited longest for its client; when every
// connection is busy with a request, the new one is refused and the busy ones go on.
TEST(ConnectionLimits, AtTheCapTheOldestIdleConnectionMakesRoomAndBusyOnesAreKept) {
  auto settings = TestSettings();
  settings.maxConnections = 3;
  auto server = StartTestServer(settings);
  ASSERT_EQ(server->ConnectionLimit(), 3u);
  std::vector<std::unique_ptr<TestClient>> idle;
  for (int i = 0; i < 3; ++i) {
    idle.push_back(std::make_unique<TestClient>(server->Port()));
    ASSERT_EQ(idle.back()->Get(Rest("Echo/x")).result_int(), 200u);
  }
  TestClient newcomer(server->Port());
  EXPECT_EQ(newcomer.Get(Rest("Echo/n")).result_int(), 200u);
  EXPECT_TRUE(idle[0]->ServerClosed()) << "the oldest idle connection made room";
  EXPECT_EQ(idle[2]->Get(Rest("Echo/y")).result_int(), 200u) << "a younger one stays";

  SlowGate::Close();
  std::vector<std::future<unsigned>> busy;
  for (int i = 0; i < 3; ++i) {
    busy.push_back(std::async(std::launch::async, [port = server->Port()] {
      return TestClient(port).Get(Rest("Slow/")).result_int();
    }));
    ASSERT_TRUE(SlowGate::WaitHeld(i + 1));
  }
  EXPECT_ANY_THROW(TestClient(server->Port()).Get(Rest("Echo/x")))
      << "every connection is busy: the new one is refused";
  SlowGate::Open();
  for (auto& call : busy) EXPECT_EQ(call.get(), 200u);
}

// Seconds of CPU the process has used (user and system).
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::stol(field);
  }
  return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Out of descriptors, the accept loop waits instead of spinning, and closes idle connections so
// that new clients still get in.
TEST(ConnectionLimits, OutOfDescriptorsTheServerBacksOffAndNewClientsStillGetIn) {
#ifdef OVISTO_UBSAN
  GTEST_SKIP() << "UBSan's type checks need descriptors of their own and fail without them; "
                  "the tsan and release presets run this test";
#endif
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFds[0]);
    auto settings = TestSettings();
    settings.threads = 2;
    settings.workers = 2;
    settings.headerTimeout = 60s;  // only the back-off closes connections here
    auto server = StartTestServer(settings);
    // Room for a dozen more descriptors, whatever the connection limit says.
    int open = 0;
    for (int fd = 0; fd < 4096; ++fd) open += ::fcntl(fd, F_GETFD) != -1 ? 1 : 0;
    const rlimit limit{static_cast<rlim_t>(open + 12), static_cast<rlim_t>(open + 12)};
    const std::uint16_t port = server->Port();
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0 || ::write(pipeFds[1], &port, sizeof port) != 2)
      ::_exit(1);
    for (;;) ::pause();
  }
  ::close(pipeFds[1]);
  std::uint16_t port = 0;
  ASSERT_EQ(::read(pipeFds[0], &port, sizeof port), 2);
  ::close(pipeFds[0]);
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } reaper{child};

  // Plain TCP connections that never handshake: more than the server has descriptors for.
  boost::asio::io_context io;
  std::vector<boost::asio::ip::tcp::socket> holders;
  for (int i = 0; i < 40; ++i) {
    holders.emplace_back(io);
    holders.back().connect({boost::asio::ip::make_address("127.0.0.1"), port});
  }
  std::this_thread::sleep_for(500ms);
  const double before = CpuSeconds(child);
  std::this_thread::sleep_for(1s);
  EXPECT_LT(CpuSeconds(child) - before, 0.3) << "the accept loop spins";
  TestClient client(port);
  EXPECT_EQ(client.Get(Rest("OnLine/")).result_int(), 200u);
}

}  // namespace
}  // namespace ovisto::dsrest
