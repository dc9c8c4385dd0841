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
