#include <future>
#include <thread>

#include <gmock/gmock.h>

#include "platform/dsrest/Server.h"
#include "tests/service/session/SessionFixture.h"
#include "tests/support/LoopbackServer.h"

namespace ovisto::testing {
namespace {

using Json = nlohmann::ordered_json;

// The session methods behind the HTTPS server, as clients reach them.
class EndToEndTest : public SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    if (HasFatalFailure()) return;
    dsrest::MethodRegistry registry;
    RegisterSessionMethods(registry, *methods_);
    server_ = StartLoopbackServer(std::move(registry), 2);
    client_ = std::make_unique<TestClient>(server_->Port());
  }
  void TearDown() override {
    client_.reset();
    if (server_) server_->Stop();
  }

  // GET of the method with its parameters in the path, in the session `sid` (a new one when
  // empty); the answer's body and the session it ran in.
  std::pair<Json, std::string> Get(const std::string& method,
                                   const std::vector<std::string>& parameters,
                                   const std::string& sid, unsigned expectedStatus = 200) {
    std::string target = RestTarget(method, parameters);
    if (!sid.empty()) target += "?sid=" + sid;
    const Response response = client_->Get(target);
    EXPECT_EQ(response.result_int(), expectedStatus) << target << " " << response.body();
    return {Json::parse(response.body()), SessionIdOf(response)};
  }

  std::unique_ptr<dsrest::Server> server_;
  std::unique_ptr<TestClient> client_;
};

TEST_F(EndToEndTest, GetUserSessionsLowerCaseLoginDoesNotLogTheSessionOn) {
  const auto [answer, sid] = Get("GetUserSession", {"7", "x"}, "");
  ASSERT_FALSE(sid.empty());
  // The var parameter first, then the answer.
  EXPECT_EQ(answer["result"][0], "x");
  EXPECT_EQ(answer["result"][1]["sid"], sid);
  EXPECT_EQ(Get("GetListaBD", {}, sid).first,
            Json::parse(R"({"result":[[{"ERROR":"Sesion no existente o expirada"}]]})"));
  EXPECT_EQ(Get("SeleccionarBD", {"1", "{}"}, sid).first, Json::parse(R"({"result":[{}]})"));
}

TEST_F(EndToEndTest, LoginListAndSelectionInOneSession) {
  const Json request = {{"LOGIN", "JDoe"}, {"PASSWORD", Scramble("Secreto1", Settings().scramble)}};
  const auto [login, sid] = Get("LoginJSON", {request.dump()}, "");
  ASSERT_EQ(login["result"][0].value("SESSIONID", ""), sid) << login.dump();
  const Json list = Get("GetListaBD", {}, sid).first["result"][0];
  EXPECT_EQ(list.size(), 4u) << list.dump();
  const Json selected = Get("SeleccionarBD", {"2", "{}"}, sid).first["result"][0];
  EXPECT_EQ(selected.value("OK", ""), "true") << selected.dump();
  EXPECT_TRUE(Get("SavePrefs", {R"({"LOGIN":"jdoe","BD_ID":2,"PREFS":{"AL":true}})"}, sid)
                  .first["result"][0]);
  EXPECT_EQ(Get("SeleccionarBD", {"2", "{}"}, sid).first["result"][0]["PREFS"]["AL"], true);
}

// Session fixation: an id obtained before the login is refused once the login succeeds; the
// answer's "SESSIONID" and its Pragma name the new id, and the client goes on with it.
TEST_F(EndToEndTest, ASuccessfulLoginGivesTheSessionANewIdAndRefusesTheOldOne) {
  const std::string before = Get("GetUserSession", {"7", "x"}, "").second;
  const Json request = {{"LOGIN", "JDoe"}, {"PASSWORD", Scramble("Secreto1", Settings().scramble)}};
  const auto [login, after] = Get("LoginJSON", {request.dump()}, before);
  ASSERT_NE(after, before);
  EXPECT_EQ(login["result"][0].value("SESSIONID", ""), after) << login.dump();
  const Response old = client_->Get(RestTarget("GetListaBD") + "?sid=" + before);
  EXPECT_EQ(old.result_int(), 403u) << old.body();
  EXPECT_EQ(Get("GetListaBD", {}, after).first["result"][0].size(), 4u);
  EXPECT_EQ(Get("SeleccionarBD", {"1", "{}"}, after).first["result"][0].value("OK", ""), "true");

  const Json wrong = {{"LOGIN", "JDoe"}, {"PASSWORD", Scramble("otra", Settings().scramble)}};
  const auto [refused, same] = Get("LoginJSON", {wrong.dump()}, after);
  EXPECT_EQ(refused["result"][0].value("ERROR", ""), "Contraseña incorrecta");
  EXPECT_EQ(same, after) << "a failed login keeps the session and its id";
}

// After repeated failures a login waits for its turn without holding a worker: calls on the
// workers go on meanwhile, and the answer is still the login's own.
TEST_F(EndToEndTest, ThrottledLoginsWaitWithoutHoldingAWorkerAndAnswerAsBefore) {
  const Json wrong = {{"LOGIN", "JDoe"}, {"PASSWORD", Scramble("otra", Settings().scramble)}};
  for (int i = 0; i < Settings().loginThrottle.freeFailures; ++i) {
    EXPECT_EQ(Get("LoginJSON", {wrong.dump()}, "").first["result"][0].value("ERROR", ""),
              "Contraseña incorrecta");
  }
  EXPECT_TRUE(log_.Has(1, "Intentos de login fallidos repetidos del usuario JDoe"));
  // Two delayed attempts at once: more than the server's two workers could hold and still answer.
  std::vector<std::future<std::string>> delayed;
  for (int i = 0; i < 2; ++i) {
    delayed.push_back(std::async(std::launch::async, [&, port = server_->Port()] {
      TestClient client(port);
      return Json::parse(client.Get(RestTarget("LoginJSON", {wrong.dump()})).body())["result"][0]
          .value("ERROR", "");
    }));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(Get("Conectado", {}, "").first["result"][0].get<bool>());
  EXPECT_EQ(delayed[1].wait_for(std::chrono::seconds(0)), std::future_status::timeout)
      << "the later attempt waits for its turn";
  for (auto& attempt : delayed) EXPECT_EQ(attempt.get(), "Contraseña incorrecta");
}

TEST_F(EndToEndTest, AnUnreadableLoginRequestIsTheTransportsError) {
  EXPECT_EQ(Get("LoginJSON", {"no es json"}, "", 500).first,
            Json::parse(R"({"error":"Parámetros recibidos incorrectos"})"));
  // A request text nested too deep, sent as a string in a body, is one that does not parse.
  const std::string deep =
      R"({"LOGIN":"JDoe","X":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
  const auto response =
      client_->Send(boost::beast::http::verb::post, std::string(kRest) + "%22LoginJSON%22",
                    Json{{"_parameters", {deep}}}.dump());
  EXPECT_EQ(response.result_int(), 500u);
  EXPECT_EQ(Json::parse(response.body()),
            Json::parse(R"({"error":"Parámetros recibidos incorrectos"})"));
  EXPECT_EQ(Get("LoginJSON", {R"({"PASSWORD":"x"})"}, "", 500).first,
            Json::parse(R"({"error":"Usuario no existente"})"));
}

}  // namespace
}  // namespace ovisto::testing
