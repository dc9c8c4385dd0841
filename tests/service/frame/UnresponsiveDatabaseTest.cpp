// A database server that accepts connections and never answers: calls to it wait at most the
// connect time-out, in a lane of their own, while OnLine and calls to another database answer.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/dsrest/Server.h"
#include "platform/dsrest/SessionManager.h"
#include "service/host/ServiceLimits.h"
#include "tests/support/ClientSession.h"
#include "tests/support/RecordingLog.h"
#include "tests/support/ServiceUnderTest.h"

namespace ovisto::testing {
namespace {

using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

// Listens on 127.0.0.1 and never accepts: the kernel completes every TCP handshake (up to the
// backlog), so a client connects and then waits for an answer that never comes.
class SilentServer {
 public:
  SilentServer() {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(socket_, 64) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
  }
  ~SilentServer() { ::close(socket_); }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  std::string ConnectionString() const {
    return "127.0.0.1/" + std::to_string(port_) + ":/silent/erp.fdb";
  }

 private:
  int socket_ = -1;
  std::uint16_t port_ = 0;
};

TEST(UnresponsiveDatabase, CallsToItWaitTheirTimeOutInTheirLaneWhileOthersAnswer) {
  ServiceLimits limits;
  limits.workers = 4;
  limits.databaseWorkers = 2;  // stuck calls may hold two workers, never all four
  limits.erpConnectTimeout = std::chrono::seconds(10);  // generous: the machine may be loaded
  RecordingLog log;
  SilentServer silent;
  ServiceUnderTest service(25, 4, log, &limits);

  ClientSession healthy(service.Port());
  healthy.LogInAndSelect();

  // Three sessions whose selected database is the silent one: more than its lane may run.
  constexpr int kStuck = 3;
  std::vector<std::unique_ptr<ClientSession>> stuck;
  for (int i = 0; i < kStuck; ++i) {
    stuck.push_back(std::make_unique<ClientSession>(service.Port()));
    stuck.back()->LogInAndSelect();
    service.Server()
        .Sessions()
        .Acquire(stuck.back()->Sid())
        ->Set("PARAM_DATABASE", silent.ConnectionString());
  }
  std::atomic<int> stuckDone{0};
  std::vector<Reply> stuckReplies(kStuck);
  std::vector<std::thread> callers;
  const auto start = Clock::now();
  for (int i = 0; i < kStuck; ++i) {
    callers.emplace_back([&, i] {
      stuckReplies[i] = stuck[i]->Call("GetArticulosPrueba", {R"({"CT":5})"});
      ++stuckDone;
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the stuck calls are waiting

  ClientSession newcomer(service.Port());
  const Reply online = newcomer.Call("OnLine");
  const Reply rows = healthy.Call("GetArticulosPrueba", {R"({"CT":5})"});
  EXPECT_EQ(stuckDone, 0) << "the silent database answered, or the other calls waited for it";
  EXPECT_EQ(online.status, 200u) << online.body;
  ASSERT_EQ(rows.status, 200u) << rows.body;
  EXPECT_EQ(Json::parse(rows.body)["result"][0]["DATA"].size(), 5u) << rows.body;

  for (auto& caller : callers) caller.join();
  // Far below the client library's own wait of minutes; three calls, two at a time.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(60));
  for (const Reply& reply : stuckReplies) {
    ASSERT_EQ(reply.status, 200u) << reply.body;
    const Json answer = Json::parse(reply.body)["result"][0];
    EXPECT_TRUE(answer.contains("TIMEST")) << reply.body;
    EXPECT_FALSE(answer.contains("DATA")) << reply.body;
    EXPECT_FALSE(answer.value("ERROR", "").empty()) << reply.body;
  }
  EXPECT_TRUE(log.Has(0, "GetArticulosPrueba error: "));
}

}  // namespace
}  // namespace ovisto::testing
