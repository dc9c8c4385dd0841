// The DataSnap REST wire format as clients speak it: URL parameters, bodies,
// result arrays, errors and cross-origin headers.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/dsrest/JsonDepth.h"
#include "tests/platform/dsrest/TestServer.h"
#include "tests/support/TestClient.h"

namespace ovisto::dsrest {

using testing::Response;
using testing::TestClient;
namespace {

namespace http = boost::beast::http;

// Every answer must carry these headers: successes, errors and preflights alike. `where` names the
// call in the failure output.
void ExpectCorsHeaders(const Response& response, const std::string& where) {
  EXPECT_EQ(response[http::field::access_control_allow_origin], "*") << where;
  EXPECT_EQ(response[http::field::access_control_expose_headers], "Pragma") << where;
}

// Each test starts a fresh server with the default settings and a client on its port. client_ is
// declared after server_, so it is destroyed first.
class WireFormat : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = StartTestServer();
    client_ = std::make_unique<TestClient>(server_->Port());
  }
  std::unique_ptr<Server> server_;
  std::unique_ptr<TestClient> client_;
};

struct Call {
  http::verb verb;
  std::string target;
  std::string body;
  unsigned status;
  // The status decides how this text is used. Below 300 the body must match exactly; otherwise the
  // error is checked as shown in the loop.
  std::string expected;  // exact body, or for errors a text the error message contains
};

TEST_F(WireFormat, AnswersEveryCallAsDataSnapDoes) {
  const std::vector<Call> calls = {
      // parameters in the path
      {http::verb::get, Rest("Echo/hola"), "", 200, R"({"result":["hola"]})"},
      {http::verb::get, Rest("Echo/hola/"), "", 200, R"({"result":["hola"]})"},
      {http::verb::get, Rest("Echo/a%2Fb%20c+d?foo=bar"), "", 200, R"({"result":["a/b c+d"]})"},
      {http::verb::get, Rest("echo/x/"), "", 200, R"({"result":["x"]})"},
      {http::verb::get,
       Rest(
           "Parse/%7B%22FI%22%3A%2201-02-2024%22%2C%22CT%22%3A20%2C%22TX%22%3A%22Pe%C3%B1a%20%2F%20x%22%7D/"),
       "", 200, R"({"result":[{"FI":"01-02-2024","CT":20,"TX":"Pe\u00f1a / x"}]})"},
      {http::verb::get, Rest("Pair/a//"), "", 200, R"({"result":[["a",""]]})"},
      {http::verb::get, Rest("Pair//b/"), "", 200, R"({"result":[["","b"]]})"},
      {http::verb::get, Rest("Select/7/x/"), "", 200, R"({"result":[{"id":7,"usDatos":"x"}]})"},
      {http::verb::get, Rest("Select/-12/x"), "", 200, R"({"result":[{"id":-12,"usDatos":"x"}]})"},
      {http::verb::get, Rest("Conectado/"), "", 200, R"({"result":[true]})"},
      {http::verb::get, Rest("Nothing/"), "", 200, R"({"result":[]})"},
      // var and out parameters come first, in order, then the return value
      {http::verb::get, Rest("WithOut/x/"), "", 200, R"({"result":["x-out",true]})"},
      // bodies of POST and PUT, quoted and unquoted names
      {http::verb::post, Rest("%22Echo%22"), R"({"_parameters":["uno"]})", 200,
       R"({"result":["uno"]})"},
      {http::verb::post, Rest("Echo"), R"({"_parameters":["uno"]})", 200, R"({"result":["uno"]})"},
      {http::verb::post, Rest("%22Echo%22/"), R"("texto")", 200, R"({"result":["texto"]})"},
      {http::verb::post, Rest("%22Select%22/7"), R"({"FI":"x"})", 200,
       R"({"result":[{"id":7,"usDatos":"{\"FI\":\"x\"}"}]})"},
      {http::verb::put, Rest("%22Pair%22"), R"({"_parameters":[1,{"a":true}]})", 201,
       R"({"result":[["1","{\"a\":true}"]]})"},
      {http::verb::post, Rest("%22Select%22"), R"({"_parameters":[8,"y"]})", 200,
       R"({"result":[{"id":8,"usDatos":"y"}]})"},
      // failures: 500 with {"error": ...}
      {http::verb::get, Rest("Fail/"), "", 500, R"({"error":"Fallo de prueba: a\u00f1o"})"},
      {http::verb::get, Rest("NoSuchMethod/"), "", 500, "NoSuchMethod"},
      {http::verb::get, Rest("Echo/a/b"), "", 500, "expects 1 parameter"},
      {http::verb::get, Rest("Echo/"), "", 500, "expects 1 parameter"},
      {http::verb::post, Rest("%22Echo%22/a"), R"({"_parameters":["b"]})", 500,
       "expects 1 parameter"},
      {http::verb::get, Rest("Select/siete/x"), "", 500, "must be an integer"},
      {http::verb::get, Rest("Select/2147483648/x"), "", 500, "must be an integer"},
      {http::verb::get, Rest("Select/7.5/x"), "", 500, "must be an integer"},
      {http::verb::post, Rest("%22Echo%22"), "{not json", 500, "not valid JSON"},
      {http::verb::get, Rest("Liar/"), "", 500, "another kind"},
      {http::verb::get, "/datasnap/rest/TOtraClase/Echo/x", "", 500, "TOtraClase"},
      {http::verb::get, "/index.html", "", 404, "Not found"},
      {http::verb::get, "/datasnap/rest/", "", 404, "Not found"},
      {http::verb::delete_, Rest("Echo/x"), "", 405, "DELETE"},
  };

  for (const auto& call : calls) {
    const auto where =
        std::string(http::to_string(call.verb)) + " " + call.target + " " + call.body;
    const auto response = client_->Send(call.verb, call.target, call.body);
    EXPECT_EQ(response.result_int(), call.status) << where << " -> " << response.body();
    if (call.status < 300) {
      EXPECT_EQ(response.body(), call.expected) << where;
    } else {
      // Every error body must parse as JSON with an "error" member. An expected text that starts
      // with '{' is a whole body compared exactly, as in the Fail row. Any other text only has to
      // appear in the error message. Error rows therefore need a non-empty expected text.
      const auto body = nlohmann::json::parse(response.body());
      ASSERT_TRUE(body.contains("error")) << where << " -> " << response.body();
      if (call.expected.front() == '{') {
        EXPECT_EQ(response.body(), call.expected) << where;
      } else {
        EXPECT_NE(body["error"].get<std::string>().find(call.expected), std::string::npos)
            << where << " -> " << response.body();
      }
    }
    // Errors must carry the same CORS headers and JSON content type as successes.
    ExpectCorsHeaders(response, where);
    EXPECT_EQ(response[http::field::content_type], "application/json") << where;
  }
}

// Builds depth opening tokens followed by as many closing ones. For example, Nested(3) gives
// "[[[]]]". The GET row passes %5B and %5D so the brackets survive inside the URL.
std::string Nested(std::size_t depth, const std::string& open = "[",
                   const std::string& close = "]") {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += open;
  for (std::size_t i = 0; i < depth; ++i) text += close;
  return text;
}

TEST_F(WireFormat, RefusesJsonNestedBeyondTheLimitAndKeepsServing) {
  struct Deep {
    http::verb verb;
    std::string target;
    std::string body;
    unsigned status;
  };
  // The 70000-level rows are far past the limit, including one wrapped in _parameters.
  // kMaxJsonDepth + 1 must be refused while kMaxJsonDepth itself is accepted, which pins the
  // boundary exactly.
  const std::vector<Deep> calls = {
      {http::verb::post, Rest("%22Echo%22"), Nested(70000), 400},
      {http::verb::put, Rest("%22Echo%22"), Nested(70000), 400},
      {http::verb::post, Rest("%22Echo%22"), R"({"_parameters":[)" + Nested(70000) + "]}", 400},
      {http::verb::post, Rest("%22Echo%22"), Nested(kMaxJsonDepth + 1), 400},
      {http::verb::get, Rest("Echo/" + Nested(kMaxJsonDepth + 1, "%5B", "%5D") + "/"), "", 400},
      {http::verb::post, Rest("%22Echo%22"), Nested(kMaxJsonDepth), 200},
      // brackets inside strings do not nest
      {http::verb::post, Rest("%22Echo%22"), "\"" + std::string(70000, '[') + "\"", 200},
  };
  for (const auto& call : calls) {
    // The target is cut to 80 characters and the body to 40, with the body size added, so a
    // failure does not print a 70000-character request.
    const auto where = std::string(http::to_string(call.verb)) + " " + call.target.substr(0, 80) +
                       " " + call.body.substr(0, 40) + " (" + std::to_string(call.body.size()) +
                       " bytes)";
    SCOPED_TRACE(where);
    const auto response = client_->Send(call.verb, call.target, call.body);
    EXPECT_EQ(response.result_int(), call.status) << response.body().substr(0, 200);
    // Every refusal must say "deeper than" in its error message.
    if (call.status == 400) {
      EXPECT_NE(
          nlohmann::json::parse(response.body())["error"].get<std::string>().find("deeper than"),
          std::string::npos);
    }
    ExpectCorsHeaders(response, where);
    // After each deep request a plain call must still be answered, showing that the refusal did
    // not stop the server.
    EXPECT_EQ(client_->Get(Rest("Echo/alive/")).body(), R"({"result":["alive"]})");
  }
}

// An error answer quotes at most a short prefix of what the request sent.
TEST_F(WireFormat, ErrorAnswersQuoteOnlyAShortPrefixOfTheRequest) {
  // At 512 KiB, echoing any real part of the request would go far past the 400-byte bound checked
  // below.
  const std::string big(512 * 1024, 'x');
  struct Bad {
    http::verb verb;
    std::string target;
    std::string body;
  };
  const std::vector<Bad> calls = {
      {http::verb::post, Rest("%22Echo%22"), "\"" + big},  // a string that never ends
      {http::verb::post, Rest("%22Echo%22"), "{" + big},
      {http::verb::post, Rest("%22Select%22"), R"({"_parameters":[")" + big + R"(","y"]})"},
      {http::verb::get, Rest(std::string(30000, 'M')), ""},
      {http::verb::get, "/" + std::string(30000, 'p'), ""},
  };
  for (const Bad& call : calls) {
    SCOPED_TRACE(call.target.substr(0, 60) + " " + call.body.substr(0, 20));
    const auto response = client_->Send(call.verb, call.target, call.body);
    // Any status of 400 or above passes; only the size of the error body is pinned.
    EXPECT_GE(response.result_int(), 400u);
    EXPECT_LT(response.body().size(), 400u) << response.body().substr(0, 400);
  }
}

// The call passes id 7 and var parameter "abc". The var parameter must come back first, changed to
// "abc!", followed by the return value, whose sid is 32 characters long.
TEST_F(WireFormat, VarParameterGoesBackBeforeTheReturnValue) {
  const auto response = client_->Get(Rest("GetUserSession/7/abc/"));
  ASSERT_EQ(response.result_int(), 200u) << response.body();
  const auto body = nlohmann::ordered_json::parse(response.body());
  ASSERT_EQ(body["result"].size(), 2u);
  EXPECT_EQ(body["result"][0], "abc!");
  EXPECT_EQ(body["result"][1]["sid"].get<std::string>().size(), 32u);
}

TEST_F(WireFormat, PreflightAnswers204WithAllowedMethodsAndHeaders) {
  const auto response = client_->Send(
      http::verb::options, Rest("%22Echo%22"), "",
      {{"Origin", "https://example.test"}, {"Access-Control-Request-Method", "POST"}});
  EXPECT_EQ(response.result_int(), 204u);
  ExpectCorsHeaders(response, "OPTIONS");
  EXPECT_NE(response[http::field::access_control_allow_methods].find("POST"), std::string::npos);
  EXPECT_NE(response[http::field::access_control_allow_headers].find("Pragma"), std::string::npos);
  EXPECT_TRUE(response.body().empty());
  // A call made after the preflight must still be answered normally.
  EXPECT_EQ(client_->Get(Rest("Echo/after")).body(), R"({"result":["after"]})")
      << "connection kept alive";
}

}  // namespace
}  // namespace ovisto::dsrest
