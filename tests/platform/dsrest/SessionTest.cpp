// Sessions over the wire: creation, the three ways a client names its session,
// 403 for unknown and expired ids, closing, and the per-session object.

#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "tests/platform/dsrest/TestServer.h"
#include "tests/support/TestClient.h"

namespace ovisto::dsrest {

using testing::Headers;
using testing::Response;
using testing::TestClient;
namespace {

namespace http = boost::beast::http;
using namespace std::chrono_literals;

struct SessionHeader {
  std::string id;
  long long expiresMs = -1;
};

SessionHeader SessionOf(const Response& response) {
  static const std::regex kPattern("^dssession=([0-9A-F]{32}),dssessionexpires=([0-9]+)$");
  std::smatch match;
  const std::string pragma(response[http::field::pragma]);
  // regex_match needs the whole header to match, so any extra text, such as a leading "no-cache,
  // ", gives the empty result.
  if (!std::regex_match(pragma, match, kPattern)) return {};
  return {match[1], std::stoll(match[2])};
}

void ExpectSessionExpired(const Response& response, const std::string& where) {
  EXPECT_EQ(response.result_int(), 403u) << where;
  EXPECT_EQ(
      response.body(),
      R"({"SessionExpired":"The specified session has expired due to inactivity or was an invalid Session ID"})")
      << where;
  EXPECT_EQ(response[http::field::access_control_allow_origin], "*") << where;
  EXPECT_EQ(response[http::field::access_control_expose_headers], "Pragma") << where;
  EXPECT_EQ(response.count(http::field::pragma), 0u) << where;
}

bool WaitFor(const std::function<bool()>& condition) {
  // Polls up to 1000 times at 10 ms, about 10 s, then checks once more so the result reflects the
  // final state.
  for (int i = 0; i < 1000 && !condition(); ++i) std::this_thread::sleep_for(10ms);
  return condition();
}

class Sessions : public ::testing::Test {
 protected:
  // The defaults, a 20-minute timeout and room for 1000 sessions without a login, are high enough
  // that tests which keep them never reach either.
  void Start(std::chrono::milliseconds timeout = std::chrono::minutes(20),
             std::size_t maxUnauthenticated = 1000) {
    auto settings = TestSettings();
    settings.sessionTimeout = timeout;
    settings.sessionLimits.maxUnauthenticated = maxUnauthenticated;
    server_ = StartTestServer(settings);
    client_ = std::make_unique<TestClient>(server_->Port());
  }
  std::string NewSession(const std::string& login) {
    const auto response = client_->Get(Rest("Remember/" + login));
    EXPECT_EQ(response.result_int(), 200u);
    return SessionOf(response).id;
  }
  std::unique_ptr<Server> server_;
  std::unique_ptr<TestClient> client_;
};

TEST_F(Sessions, RequestWithoutIdOpensANewSessionNamedInPragma) {
  Start(std::chrono::minutes(20));
  const auto first = client_->Get(Rest("Echo/a"));
  const auto second = client_->Get(Rest("Echo/b"));
  const auto a = SessionOf(first);
  const auto b = SessionOf(second);
  ASSERT_FALSE(a.id.empty()) << first[http::field::pragma];
  ASSERT_FALSE(b.id.empty()) << second[http::field::pragma];
  // Two requests without an id make two distinct sessions, even over one connection.
  EXPECT_NE(a.id, b.id);
  // The expiry is in milliseconds and must fall in (1195000, 1200000] for 20 minutes, allowing 5 s
  // for the round trip.
  EXPECT_GT(a.expiresMs, 20 * 60 * 1000 - 5000);
  EXPECT_LE(a.expiresMs, 20 * 60 * 1000);
  EXPECT_EQ(server_->Sessions().Size(), 2u);
}

TEST_F(Sessions, ClientNamesItsSessionBySidSessionIdOrPragma) {
  Start();
  const auto id = NewSession("Ana");
  ASSERT_FALSE(id.empty());
  client_->Get(Rest("GetUserSession/7/x") +
               "?sid=" + id);  // writes "login", a key distinct from "LOGIN"

  const std::vector<std::pair<std::string, Headers>> ways = {
      {"?sid=" + id, {}},
      {"?SESSIONID=" + id, {}},
      {"", {{"Pragma", "dssession=" + id}}},
      {"", {{"Pragma", "dssession=" + id + ",dssessionexpires=1000"}}},
      {"", {{"Pragma", "no-cache, dssession=" + id}}},
      // an empty query value names no session
      {"?sid=", {{"Pragma", "dssession=" + id}}},
      {"?sid=&SESSIONID=" + id, {}},
  };
  for (const auto& [query, headers] : ways) {
    // Builds a label that names the row in failure messages.
    const auto where = query + (headers.empty() ? "" : headers.begin()->second);
    const auto response = client_->Get(Rest("Recall/") + query, headers);
    // Both LOGIN from Remember and login from GetUserSession come back, so every way reached the
    // same session with both keys.
    EXPECT_EQ(response.body(), R"({"result":["Ana|XNFNSIAI|127.0.0.1"]})") << where;
    EXPECT_EQ(SessionOf(response).id, id) << where;
  }
  // Every row named the existing session, so none opened another.
  EXPECT_EQ(server_->Sessions().Size(), 1u);
  EXPECT_EQ(TestMethods::live, 1);
}

TEST_F(Sessions, UnknownIdIsRefusedWith403AndTheSidWinsOverPragma) {
  Start();
  const auto id = NewSession("Ana");
  // 32 'A' characters fit the id format but name no session.
  const std::string unknown(32, 'A');
  ExpectSessionExpired(client_->Get(Rest("Echo/x?sid=") + unknown), "unknown sid");
  ExpectSessionExpired(client_->Get(Rest("Echo/x"), {{"Pragma", "dssession=" + unknown}}),
                       "unknown Pragma");
  ExpectSessionExpired(client_->Get(Rest("Echo/x?sid=") + unknown, {{"Pragma", "dssession=" + id}}),
                       "unknown sid, known Pragma");
  const auto response =
      client_->Get(Rest("Recall/?sid=") + id, {{"Pragma", "dssession=" + unknown}});
  EXPECT_EQ(response.result_int(), 200u);
  EXPECT_EQ(SessionOf(response).id, id);
  EXPECT_EQ(server_->Sessions().Size(), 1u) << "a refused id opens no session";
}

TEST_F(Sessions, SessionExpiresAfterTheTimeoutWithoutRequestsAndItsObjectGoes) {
  // The gaps leave a wide margin below the timeout: a loaded machine (sanitizers, parallel
  // suites) can take a second to answer one request.
  Start(3s);
  const auto id = NewSession("Ana");
  for (int i = 0; i < 3; ++i) {  // requests within the timeout keep the session alive
    std::this_thread::sleep_for(500ms);
    const auto response = client_->Get(Rest("Recall/?sid=") + id);
    ASSERT_EQ(response.result_int(), 200u) << "request " << i;
    // Every answer reports an expiry no longer than the 3 s timeout.
    EXPECT_LE(SessionOf(response).expiresMs, 3000);
  }
  EXPECT_EQ(TestMethods::live, 1);
  // 3.5 s without a request passes the 3 s timeout. The object may be destroyed a little later, so
  // WaitFor polls for it before the 403 check.
  std::this_thread::sleep_for(3500ms);
  EXPECT_TRUE(WaitFor([] { return TestMethods::live == 0; }))
      << "the expired session's object was not destroyed";
  ExpectSessionExpired(client_->Get(Rest("Recall/?sid=") + id), "expired");
}

TEST_F(Sessions, FirstCallOfASessionMakesItsObjectWhateverKindOfMethodItCalls) {
  Start();
  // Echo is a lambda, not a TestMethods member, yet its new session still gets a TestMethods
  // object.
  const auto free = SessionOf(client_->Get(Rest("Echo/a"))).id;
  EXPECT_EQ(TestMethods::live, 1) << "a method registered as free code";
  client_->Get(Rest("Echo/b?sid=") + free);
  EXPECT_EQ(TestMethods::live, 1) << "one object per session";
  // Remember's new session makes the second object.
  NewSession("Ana");
  EXPECT_EQ(TestMethods::live, 2) << "a member-function method";
}

// A flood of requests without a session id keeps at most the limit of sessions without a login;
// the sessions that hold no key go first, and a logged-in session is never ended for them.
TEST_F(Sessions, AFloodOfAnonymousRequestsKeepsTheCapAndLoggedInSessionsSurvive) {
  constexpr std::size_t kCap = 20;
  // The cap counts only sessions without a login, so Size may reach kCap + 1 with the logged-in
  // session included.
  Start(std::chrono::minutes(20), kCap);
  const auto loggedIn = NewSession("Ana");                                    // holds LOGIN
  // Without a sid, GetUserSession opens a session and writes login and id but not LOGIN.
  const auto keyed = SessionOf(client_->Get(Rest("GetUserSession/7/x"))).id;  // holds keys
  // Each of the 300 anonymous Echo calls opens a session, far past the cap of 20, so older ones
  // have to be ended along the way.
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(client_->Get(Rest("Echo/x")).result_int(), 200u);
    ASSERT_LE(server_->Sessions().Size(), kCap + 1) << "after request " << i;
  }
  EXPECT_EQ(client_->Get(Rest("Recall/?sid=") + loggedIn).body(),
            R"({"result":["Ana||127.0.0.1"]})");
  EXPECT_EQ(client_->Get(Rest("Recall/?sid=") + keyed).body(),
            R"({"result":["|XNFNSIAI|127.0.0.1"]})")
      << "sessions holding no key went first";
  EXPECT_EQ(TestMethods::live, static_cast<int>(server_->Sessions().Size()))
      << "the objects of ended sessions went with them";
}

TEST_F(Sessions, ACallThatCannotRunMakesNoSession) {
  Start();
  for (const std::string& target :
       {Rest("NoSuchMethod/"), std::string("/datasnap/rest/TOtraClase/Echo/x")}) {
    const auto response = client_->Get(target);
    EXPECT_EQ(response.result_int(), 500u) << target;
    EXPECT_EQ(response.count(http::field::pragma), 0u) << target;
  }
  EXPECT_EQ(server_->Sessions().Size(), 0u);
  const auto id = NewSession("Ana");
  // When the request names a session, even a failing call echoes its id back.
  EXPECT_EQ(SessionOf(client_->Get(Rest("NoSuchMethod/?sid=") + id)).id, id)
      << "a session named by the request still answers with its id";
  EXPECT_EQ(server_->Sessions().Size(), 1u);
}

// Session fixation: an id handed out before a login is refused after it succeeds.
TEST_F(Sessions, ASuccessfulLoginGoesOnUnderANewIdAndTheOldOneIsRefused) {
  Start();
  // Remember("x") gives the session a LOGIN and an object, and GetUserSession then adds login and
  // id.
  const auto before = NewSession("x");  // a session with a key, and its object
  client_->Get(Rest("GetUserSession/7/x?sid=") + before);

  // With "no" the renewal callback returns false, so the id stays and the body, read after it, is
  // the old id.
  const auto refused = client_->Get(Rest("LogIn/no?sid=") + before);
  EXPECT_EQ(SessionOf(refused).id, before) << "a failed login keeps the session's id";
  EXPECT_EQ(refused.body(), R"({"result":[")" + before + R"("]})");

  // With "ok" the callback overwrites LOGIN with "Ana" and returns true, so the session goes on
  // under a new id.
  const auto login = client_->Get(Rest("LogIn/ok?sid=") + before);
  const auto after = SessionOf(login).id;
  ASSERT_FALSE(after.empty());
  EXPECT_NE(after, before);
  EXPECT_EQ(login.body(), R"({"result":[")" + after + R"("]})") << "the answer names the new id";
  ExpectSessionExpired(client_->Get(Rest("Recall/?sid=") + before), "the old id");
  EXPECT_EQ(client_->Get(Rest("Recall/?sid=") + after).body(),
            R"({"result":["Ana|XNFNSIAI|127.0.0.1"]})")
      << "the new id holds the session's keys and the login";
  // Renewal moves the session to a new id and adds none.
  EXPECT_EQ(server_->Sessions().Size(), 1u);
}

TEST_F(Sessions, CloseSessionEndsTheSessionItNames) {
  Start();
  const auto closedBySid = NewSession("Ana");
  const auto closedByPragma = NewSession("Eva");
  const auto kept = NewSession("Luz");
  EXPECT_EQ(TestMethods::live, 3);

  // CloseSession names the session by sid and answers with an empty result list.
  auto response = client_->Get("/datasnap/rest/DSAdmin/CloseSession/?sid=" + closedBySid);
  EXPECT_EQ(response.result_int(), 200u);
  EXPECT_EQ(response.body(), R"({"result":[]})");
  EXPECT_EQ(response[http::field::access_control_allow_origin], "*");
  response = client_->Get("/datasnap/rest/DSAdmin/ClearSession/",
                          {{"Pragma", "dssession=" + closedByPragma}});
  EXPECT_EQ(response.result_int(), 200u);

  // Only Luz's object remains, so each call destroyed the object of the session it ended.
  EXPECT_EQ(TestMethods::live, 1);
  ExpectSessionExpired(client_->Get(Rest("Recall/?sid=") + closedBySid), "closed by sid");
  ExpectSessionExpired(client_->Get(Rest("Recall/?sid=") + closedByPragma), "closed by Pragma");
  EXPECT_EQ(client_->Get(Rest("Recall/?sid=") + kept).body(), R"({"result":["Luz||127.0.0.1"]})");
}

}  // namespace
}  // namespace ovisto::dsrest
