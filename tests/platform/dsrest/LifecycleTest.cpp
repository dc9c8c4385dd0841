// The server as a whole: TLS versions and key files, stop and restart, limits
// on requests and idle connections, many clients at once.

#include "tests/support/TestCertificates.h"
#include "tests/support/TestClient.h"
#include "tests/platform/dsrest/TestServer.h"

#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <atomic>
#include <thread>

namespace ovisto::dsrest {

using testing::TestClient;
using testing::Response;
using testing::handshakeFailureReason;
using testing::TestCertificates;
namespace {

namespace http = boost::beast::http;
using namespace std::chrono_literals;

std::string rest(const std::string& rest) { return std::string(kRest) + rest; }

std::string sessionIdOf(const Response& response) {
    const std::string pragma(response[http::field::pragma]);
    const auto start = pragma.find('=') + 1;
    return pragma.substr(start, pragma.find(',') - start);
}

TEST(Lifecycle, AcceptsTls12And13AndRefusesOlderVersions) {
    auto server = startTestServer();
    // The client offers the old versions; the server answers with a protocol-version alert.
    EXPECT_EQ(handshakeFailureReason(server->port(), {TLS1_VERSION, TLS1_VERSION}), SSL_R_TLSV1_ALERT_PROTOCOL_VERSION);
    EXPECT_EQ(handshakeFailureReason(server->port(), {TLS1_1_VERSION, TLS1_1_VERSION}),
              SSL_R_TLSV1_ALERT_PROTOCOL_VERSION);
    EXPECT_EQ(handshakeFailureReason(server->port(), {TLS1_2_VERSION, TLS1_2_VERSION}), 0);
    EXPECT_EQ(handshakeFailureReason(server->port(), {TLS1_3_VERSION, TLS1_3_VERSION}), 0);
}

TEST(Lifecycle, ServesWithEncryptedPemOrPkcs12KeyAndReportsLoadFailuresFromStart) {
    const auto& files = TestCertificates::shared();
    for (const auto& key : {files.encryptedKey, files.pkcs12Key}) {
        auto settings = testSettings();
        settings.tls.keyFile = key;
        auto server = startTestServer(settings);
        EXPECT_EQ(TestClient(server->port()).get(rest("Echo/x")).body(), R"({"result":["x"]})") << key;
    }
    auto settings = testSettings();
    settings.tls.passKey = "wrong";
    Server server(settings, testMethods(), nullptr);
    try {
        server.start();
        ADD_FAILURE() << "started with a wrong pass key";
    } catch (const TlsError& e) {
        EXPECT_EQ(e.kind(), TlsErrorKind::WrongPassKey) << e.what();
    }
    EXPECT_FALSE(server.isActive());
    EXPECT_EQ(server.port(), 0);
}

TEST(Lifecycle, PortInUseFailsStartWithoutActivating) {
    auto first = startTestServer();
    auto settings = testSettings();
    settings.port = first->port();
    Server second(settings, testMethods(), nullptr);
    EXPECT_THROW(second.start(), boost::system::system_error);
    EXPECT_FALSE(second.isActive());
    EXPECT_EQ(TestClient(first->port()).get(rest("Echo/x")).result_int(), 200u);
}

TEST(Lifecycle, StopClosesConnectionsAndEndsSessionsAndStartServesAgain) {
    auto server = startTestServer();
    EXPECT_TRUE(server->isActive());
    TestClient client(server->port());
    const auto id = sessionIdOf(client.get(rest("Remember/Ana")));
    client.get(rest("Select/1/x?sid=") + id);
    TestClient other(server->port());
    other.get(rest("Select/1/x"));  // a second session with its own object
    EXPECT_EQ(TestMethods::live, 2);

    server->stop();
    EXPECT_FALSE(server->isActive());
    EXPECT_EQ(server->port(), 0);
    EXPECT_EQ(server->sessions().size(), 0u);
    EXPECT_EQ(TestMethods::live, 0);
    EXPECT_TRUE(client.serverClosed());
    server->stop();  // stopping twice changes nothing

    server->start();
    EXPECT_TRUE(server->isActive());
    TestClient again(server->port());
    const auto response = again.get(rest("Recall/?sid=") + id);
    EXPECT_EQ(response.result_int(), 403u) << "a session of the earlier run";
    EXPECT_EQ(again.get(rest("Echo/back")).body(), R"({"result":["back"]})");
    server->start();  // starting twice changes nothing
    EXPECT_TRUE(server->isActive());
}

TEST(Lifecycle, OversizedRequestsAreRefusedAndTheConnectionCloses) {
    auto settings = testSettings();
    settings.bodyLimit = 4096;
    settings.headerLimit = 2048;
    auto server = startTestServer(settings);

    const std::string body(64 * 1024, 'x');
    TestClient bodyClient(server->port());
    auto response = bodyClient.sendRaw("POST " + rest("%22Echo%22") +
                                       " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                                       "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    EXPECT_EQ(response.result_int(), 413u);
    EXPECT_EQ(response[http::field::access_control_allow_origin], "*");
    EXPECT_TRUE(bodyClient.serverClosed());

    TestClient headerClient(server->port());
    response = headerClient.get(rest("Echo/") + std::string(4096, 'y'));
    EXPECT_EQ(response.result_int(), 431u);
    EXPECT_TRUE(headerClient.serverClosed());

    TestClient withinLimits(server->port());
    EXPECT_EQ(withinLimits.send(http::verb::post, rest("%22Echo%22"), "\"" + std::string(4000, 'z') + "\"").result_int(),
              200u);
}

TEST(Lifecycle, IdleConnectionIsClosedAfterTheTimeout) {
    auto settings = testSettings();
    settings.idleTimeout = 300ms;
    auto server = startTestServer(settings);
    TestClient client(server->port());
    EXPECT_EQ(client.get(rest("Echo/x")).result_int(), 200u);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(client.serverClosed());
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
}

constexpr int kRequestsPerClient = 200;

TEST(Lifecycle, SixtyFourClientsAtOnceGetEveryAnswerRight) {
    auto server = startTestServer();
    const auto shared = sessionIdOf(TestClient(server->port()).get(rest("Remember/Ana")));
    constexpr int kClients = 64;
    std::atomic<int> errors{0};
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            try {
                TestClient client(server->port());
                // Even clients share one session from many connections; odd ones keep their own.
                std::string own;
                for (int i = 0; i < kRequestsPerClient; ++i) {
                    const auto text = std::to_string(c) + "-" + std::to_string(i);
                    const auto& id = c % 2 == 0 ? shared : own;
                    const auto response = client.get(rest("Echo/" + text) + (id.empty() ? "" : "?sid=" + id));
                    if (response.result_int() != 200 || response.body() != R"({"result":[")" + text + R"("]})") {
                        ++errors;
                    }
                    if (c % 2 == 1 && own.empty()) own = sessionIdOf(response);
                    ++answered;
                }
            } catch (const std::exception&) {
                ++errors;
            }
        });
    }
    for (auto& client : clients) client.join();
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(answered, kClients * kRequestsPerClient);
    EXPECT_EQ(server->sessions().size(), 1u + kClients / 2);
}

}  // namespace
}  // namespace ovisto::dsrest
