// The server as a whole: TLS versions and key files, stop and restart, limits
// on requests and idle connections, many clients at once.

#include <atomic>
#include <future>
#include <thread>

#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include "tests/platform/dsrest/TestServer.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TestClient.h"

namespace ovisto::dsrest {

using testing::HandshakeFailureReason;
using testing::Response;
using testing::TestCertificates;
using testing::TestClient;
namespace {

namespace http = boost::beast::http;
using namespace std::chrono_literals;

std::string SessionIdOf(const Response& response) {
  const std::string pragma(response[http::field::pragma]);
  const auto start = pragma.find('=') + 1;
  return pragma.substr(start, pragma.find(',') - start);
}

TEST(Lifecycle, AcceptsTls12And13AndRefusesOlderVersions) {
  auto server = StartTestServer();
  // The client offers the old versions; the server answers with a protocol-version alert.
  EXPECT_EQ(HandshakeFailureReason(server->Port(), {TLS1_VERSION, TLS1_VERSION}),
            SSL_R_TLSV1_ALERT_PROTOCOL_VERSION);
  EXPECT_EQ(HandshakeFailureReason(server->Port(), {TLS1_1_VERSION, TLS1_1_VERSION}),
            SSL_R_TLSV1_ALERT_PROTOCOL_VERSION);
  // A reason of 0 is the passing case: a client held to TLS 1.2 or to TLS 1.3 completes the
  // handshake.
  EXPECT_EQ(HandshakeFailureReason(server->Port(), {TLS1_2_VERSION, TLS1_2_VERSION}), 0);
  EXPECT_EQ(HandshakeFailureReason(server->Port(), {TLS1_3_VERSION, TLS1_3_VERSION}), 0);
}

// One row of the cipher table: the colon-separated suites the client offers and the one suite the
// server must settle on.
struct CipherCase {
  const char* offered;  // TLS 1.2 suites of the client, its preferred first
  const char* agreed;   // empty: the handshake fails
};

// TLS 1.2 only with ECDHE key exchange and AEAD ciphers, and the server's order decides.
TEST(Lifecycle, Tls12AgreesOnlyOnEcdheWithAeadInTheServersOrder) {
  auto server = StartTestServer();
  // The first five rows each break one rule (static RSA key exchange, CBC, or finite-field DHE)
  // and must fail. The last row offers CHACHA20 first yet must get AES128-GCM, which shows the
  // server's preference beats the client's.
  const std::vector<CipherCase> cases = {
      {"AES128-SHA", ""},                 // static RSA, CBC with SHA-1
      {"AES128-GCM-SHA256", ""},          // static RSA
      {"ECDHE-RSA-AES128-SHA", ""},       // CBC with SHA-1
      {"ECDHE-RSA-AES256-SHA384", ""},    // CBC
      {"DHE-RSA-AES128-GCM-SHA256", ""},  // finite-field DHE
      {"ECDHE-RSA-AES256-GCM-SHA384", "ECDHE-RSA-AES256-GCM-SHA384"},
      {"ECDHE-RSA-CHACHA20-POLY1305:ECDHE-RSA-AES128-GCM-SHA256", "ECDHE-RSA-AES128-GCM-SHA256"},
  };
  for (const CipherCase& c : cases) {
    // An empty agreed name matches the rows that must fail, and streaming the offered list makes a
    // failing row name itself.
    EXPECT_EQ(
        testing::NegotiatedCipher(server->Port(), {TLS1_2_VERSION, TLS1_2_VERSION, c.offered}),
        c.agreed)
        << c.offered;
  }
}

TEST(Lifecycle, ServesWithEncryptedPemOrPkcs12KeyAndReportsLoadFailuresFromStart) {
  const auto& files = TestCertificates::Shared();
  // Both the AES-encrypted PEM key and the PKCS#12 bundle must load with the pass key the settings
  // already carry, and one Echo per run proves the server serves with it.
  for (const auto& key : {files.encryptedKey, files.pkcs12Key}) {
    auto settings = TestSettings();
    settings.tls.keyFile = key;
    auto server = StartTestServer(settings);
    EXPECT_EQ(TestClient(server->Port()).Get(Rest("Echo/x")).body(), R"({"result":["x"]})") << key;
  }
  // A wrong pass key must fail inside Start, not at construction, with the TlsError kind telling
  // it apart from other load failures.
  auto settings = TestSettings();
  settings.tls.passKey = "wrong";
  Server server(settings, TestMethodRegistry(), nullptr);
  try {
    server.Start();
    ADD_FAILURE() << "started with a wrong pass key";
  } catch (const TlsError& e) {
    EXPECT_EQ(e.Kind(), TlsErrorKind::WrongPassKey) << e.what();
  }
  // The failed start leaves the server inactive and without a port.
  EXPECT_FALSE(server.IsActive());
  EXPECT_EQ(server.Port(), 0);
}

TEST(Lifecycle, PortInUseFailsStartWithoutActivating) {
  auto first = StartTestServer();
  auto settings = TestSettings();
  // Reusing the port the first server holds makes binding fail, so Start throws the socket error.
  settings.port = first->Port();
  Server second(settings, TestMethodRegistry(), nullptr);
  EXPECT_THROW(second.Start(), boost::system::system_error);
  EXPECT_FALSE(second.IsActive());
  // The failed second start must not disturb the first server, which still answers.
  EXPECT_EQ(TestClient(first->Port()).Get(Rest("Echo/x")).result_int(), 200u);
}

TEST(Lifecycle, StopClosesConnectionsAndEndsSessionsAndStartServesAgain) {
  auto server = StartTestServer();
  EXPECT_TRUE(server->IsActive());
  TestClient client(server->Port());
  // Remember opens a session and writes LOGIN, and the next request names it through sid, so this
  // client holds one session.
  const auto id = SessionIdOf(client.Get(Rest("Remember/Ana")));
  client.Get(Rest("Select/1/x?sid=") + id);
  TestClient other(server->Port());
  other.Get(Rest("Select/1/x"));  // a second session with its own object
  // Each session got its own TestMethods object from the factory in StartTestServer, so two
  // sessions give 2.
  EXPECT_EQ(TestMethods::live, 2);

  server->Stop();
  EXPECT_FALSE(server->IsActive());
  EXPECT_EQ(server->Port(), 0);
  // Stop must end every session and destroy its object, not only close connections, so live drops
  // from 2 to 0.
  EXPECT_EQ(server->Sessions().Size(), 0u);
  EXPECT_EQ(TestMethods::live, 0);
  EXPECT_TRUE(client.ServerClosed());
  server->Stop();  // stopping twice changes nothing

  // Restart uses the same Server object, but sessions from before Stop are gone, so the old id
  // gets 403.
  server->Start();
  EXPECT_TRUE(server->IsActive());
  TestClient again(server->Port());
  const auto response = again.Get(Rest("Recall/?sid=") + id);
  EXPECT_EQ(response.result_int(), 403u) << "a session of the earlier run";
  EXPECT_EQ(again.Get(Rest("Echo/back")).body(), R"({"result":["back"]})");
  server->Start();  // starting twice changes nothing
  EXPECT_TRUE(server->IsActive());
}

TEST(Lifecycle, OversizedRequestsAreRefusedAndTheConnectionCloses) {
  auto settings = TestSettings();
  settings.bodyLimit = 4096;
  settings.headerLimit = 2048;
  auto server = StartTestServer(settings);

  // 64 KiB is sixteen times the 4096-byte body limit. The request is written by hand so that
  // Content-Length announces the full size.
  const std::string body(64 * 1024, 'x');
  TestClient bodyClient(server->Port());
  auto response =
      bodyClient.SendRaw("POST " + Rest("%22Echo%22") +
                         " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                         "Content-Length: " +
                         std::to_string(body.size()) + "\r\n\r\n" + body);
  // Even the 413 carries the CORS header, and the server then closes the connection.
  EXPECT_EQ(response.result_int(), 413u);
  EXPECT_EQ(response[http::field::access_control_allow_origin], "*");
  EXPECT_TRUE(bodyClient.ServerClosed());

  TestClient headerClient(server->Port());
  // A 4096-character path alone is twice the 2048-byte header limit, giving 431.
  response = headerClient.Get(Rest("Echo/") + std::string(4096, 'y'));
  EXPECT_EQ(response.result_int(), 431u);
  EXPECT_TRUE(headerClient.ServerClosed());

  // 4000 characters plus two quotes make a 4002-byte body, just under the 4096 limit, so a body
  // near the limit still passes.
  TestClient withinLimits(server->Port());
  EXPECT_EQ(
      withinLimits.Send(http::verb::post, Rest("%22Echo%22"), "\"" + std::string(4000, 'z') + "\"")
          .result_int(),
      200u);
}

TEST(Lifecycle, IdleConnectionIsClosedAfterTheTimeout) {
  auto settings = TestSettings();
  // 300 ms keeps the close well inside the 5 s bound below, far from the 10 s default that
  // TestSettings sets.
  settings.idleTimeout = 300ms;
  auto server = StartTestServer(settings);
  TestClient client(server->Port());
  EXPECT_EQ(client.Get(Rest("Echo/x")).result_int(), 200u);
  const auto before = std::chrono::steady_clock::now();
  // The time bound keeps a close that comes much later than the timeout from passing.
  EXPECT_TRUE(client.ServerClosed());
  EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
}

// Every worker held by a slow call: the inline OnLine still answers, calls on the workers wait in
// the lane's queue up to its limit, and beyond it the answer is 503 with Retry-After.
TEST(Lifecycle, WhileEveryWorkerIsBusyOnLineAnswersAndAFullQueueAnswers503) {
  auto settings = TestSettings();
  // Two workers and a queue of two give exact numbers: two calls held, two queued, and the next
  // call refused.
  settings.workers = 2;
  settings.queueLimit = 2;
  auto server = StartTestServer(settings);
  // Close must come before the slow calls, since the gate starts open and Slow would otherwise
  // return at once.
  SlowGate::Close();
  auto slow = [&] {
    // Each slow call blocks until SlowGate::Open, so it runs on its own thread with its own
    // connection.
    return std::async(std::launch::async, [port = server->Port()] {
      return TestClient(port).Get(Rest("Slow/")).result_int();
    });
  };
  std::vector<std::future<unsigned>> held;
  for (int i = 0; i < 2; ++i) held.push_back(slow());
  // Waiting until both calls are held inside Slow makes sure the next two go to the queue rather
  // than to a free worker.
  ASSERT_TRUE(SlowGate::WaitHeld(2)) << "both workers hold a slow call";
  for (int i = 0; i < 2; ++i) held.push_back(slow());  // these two wait in the queue

  TestClient client(server->Port());
  // OnLine is registered to run inline, so it answers although no worker is free.
  const auto online = client.Get(Rest("OnLine/"));
  EXPECT_EQ(online.result_int(), 200u);
  EXPECT_EQ(online.body(), R"({"result":["activo"]})");

  // Polls up to 500 times at 10 ms, about 5 s, until Waiting reports both queued calls; without
  // this the refusal below could race the queue.
  for (int i = 0; i < 500 && server->Workers().Waiting("") < 2; ++i)
    std::this_thread::sleep_for(10ms);
  ASSERT_EQ(server->Workers().Waiting(""), 2u);
  // Conectado needs a worker and the queue is full, so it is refused with 503 and Retry-After 1
  // instead of waiting.
  const Response busy = client.Get(Rest("Conectado/"));
  EXPECT_EQ(busy.result_int(), 503u) << busy.body();
  EXPECT_EQ(busy[http::field::retry_after], "1");
  EXPECT_EQ(busy[http::field::access_control_allow_origin], "*");
  EXPECT_EQ(busy[http::field::pragma], "") << "the refused call made no session";
  EXPECT_EQ(client.Get(Rest("OnLine/")).result_int(), 200u) << "the connection goes on";

  // Opening the gate frees the held calls, the queued ones run after them, and all four return
  // 200.
  SlowGate::Open();
  for (auto& call : held) EXPECT_EQ(call.get(), 200u);
  // With the queue drained, the same call that got 503 now succeeds on the same connection.
  EXPECT_EQ(client.Get(Rest("Conectado/")).result_int(), 200u);
}

constexpr int kRequestsPerClient = 200;

TEST(Lifecycle, SixtyFourClientsAtOnceGetEveryAnswerRight) {
  auto server = StartTestServer();
  // The shared session is made before any thread starts, so every even client names the same id
  // from its first request.
  const auto shared = SessionIdOf(TestClient(server->Port()).Get(Rest("Remember/Ana")));
  constexpr int kClients = 64;
  // Failures and exceptions inside the threads are counted in atomics and checked only after every
  // thread has joined.
  std::atomic<int> errors{0};
  std::atomic<int> answered{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      try {
        TestClient client(server->Port());
        // Even clients share one session from many connections; odd ones keep their own.
        std::string own;
        for (int i = 0; i < kRequestsPerClient; ++i) {
          const auto text = std::to_string(c) + "-" + std::to_string(i);
          // Odd clients send no sid until their first answer names a new session, which they keep
          // after that. Client 3, for example, opens one session and reuses it for its other 199
          // requests.
          const auto& id = c % 2 == 0 ? shared : own;
          const auto response = client.Get(Rest("Echo/" + text) + (id.empty() ? "" : "?sid=" + id));
          if (response.result_int() != 200 ||
              response.body() != R"({"result":[")" + text + R"("]})") {
            ++errors;
          }
          if (c % 2 == 1 && own.empty()) own = SessionIdOf(response);
          ++answered;
        }
      } catch (const std::exception&) {
        // A thrown error, such as a dropped connection, counts once and ends that client's loop.
        ++errors;
      }
    });
  }
  for (auto& client : clients) client.join();
  EXPECT_EQ(errors, 0);
  // 64 clients × 200 requests = 12800 answers.
  EXPECT_EQ(answered, kClients * kRequestsPerClient);
  // The shared session plus one per odd client: 1 + 64/2 = 33.
  EXPECT_EQ(server->Sessions().Size(), 1u + kClients / 2);
}

}  // namespace
}  // namespace ovisto::dsrest
