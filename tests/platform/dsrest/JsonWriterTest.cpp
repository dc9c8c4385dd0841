// The JSON text of every body the REST layer writes: the writer itself, then the
// result envelope and the error body as they arrive over HTTPS.

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dsrest/JsonWriter.h"
#include "platform/dsrest/Server.h"
#include "tests/platform/dsrest/TestServer.h"
#include "tests/support/TestClient.h"

namespace ovisto::dsrest {

using testing::TestClient;
namespace {

using Json = nlohmann::ordered_json;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct Case {
  Json value;
  std::string text;
};

// Values as methods answer them and their text on the wire.
std::vector<Case> ValueCases() {
  return {
      {2.5, "2.5"},
      {12.0, "12"},
      {0.1 + 0.2, "0.3"},
      {1234.5, "1234.5"},
      {1e20, "1E20"},
      {1.5e-7, "1.5E-7"},
      {1e-5, "1E-5"},
      {0.0001, "0.0001"},
      {-0.0, "0"},
      {-2.75, "-2.75"},
      {kNaN, "null"},
      {kInfinity, "null"},
      {-kInfinity, "null"},
      {7, "7"},
      {-3, "-3"},
      {std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"},
      {true, "true"},
      {nullptr, "null"},
      {Json::object(), "{}"},
      {Json::array(), "[]"},
      // keys stay in the order they were added, at every depth
      {Json{{"z", 1},
            {"a", Json{{"y", 0.5}, {"b", Json::array({1.0, Json{{"k", 3.0}}})}}},
            {"m", "x"}},
       R"({"z":1,"a":{"y":0.5,"b":[1,{"k":3}]},"m":"x"})"},
      // ASCII only: \u escapes below and above the basic plane, short escapes, controls
      {"Peña", R"("Pe\u00f1a")"},
      {"€ 5", R"("\u20ac 5")"},
      {"😀", R"("\ud83d\ude00")"},
      {"\xF4\x8F\xBF\xBF", R"("\udbff\udfff")"},  // U+10FFFF, the last code point
      {"a\"b\\c/d", R"("a\"b\\c/d")"},
      {"\n\t\r\b\f\x01\x7f", R"("\n\t\r\b\f\u0001)"
                             "\x7f\""},
      // malformed UTF-8: each bad byte is one U+FFFD
      {"a\xff"
       "b",
       R"("a\ufffdb")"},
      {"\xc3", R"("\ufffd")"},
      {"\xc0\xaf", R"("\ufffd\ufffd")"},             // overlong '/'
      {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},   // an encoded surrogate
      {Json{{"ñ", "ü"}}, R"({"\u00f1":"\u00fc"})"},  // keys too
  };
}

TEST(JsonWriter, WritesEveryValueAsTheClientsExpect) {
  for (const auto& c : ValueCases()) {
    EXPECT_EQ(WriteJson(c.value), c.text) << c.text;
    // The unordered flavour writes values the same way.
    if (!c.value.is_object()) {
      EXPECT_EQ(WriteJson(nlohmann::json(c.value)), c.text) << c.text;
    }
  }
  EXPECT_EQ(WriteJson(nlohmann::json{{"b", 1}, {"a", 2.0}}), R"({"a":2,"b":1})");
}

// A server whose method Valor/<i> answers {"v": value i} of the table.
class JsonEnvelope : public ::testing::Test {
 protected:
  void SetUp() override {
    MethodRegistry methods;
    methods.Add({"Valor", {ParamKind::Integer}, ReturnKind::Json},
                [this](CallContext& call) -> MethodResult {
                  return Json{{"v", cases_.at(static_cast<std::size_t>(call.Integer(0))).value}};
                });
    methods.Add({"Texto", {ParamKind::TextOut}, ReturnKind::Text},
                [](CallContext& call) -> MethodResult {
                  call.Out(0) = "a\xC3\xB1o";
                  return std::string("\xF0\x9F\x98\x80");
                });
    methods.Add({"Fallo", {}, ReturnKind::Json}, [](CallContext&) -> MethodResult {
      throw MethodError("Fallo en el a\xC3\xB1o \xF0\x9F\x98\x80: 0.1");
    });
    server_ = std::make_unique<Server>(TestSettings(), std::move(methods), SessionObjectFactory{});
    server_->Start();
    client_ = std::make_unique<TestClient>(server_->Port());
  }
  void TearDown() override {
    client_.reset();
    server_->Stop();
  }

  const std::vector<Case> cases_ = ValueCases();
  std::unique_ptr<Server> server_;
  std::unique_ptr<TestClient> client_;
};

TEST_F(JsonEnvelope, ResultBodiesCarryTheWritersText) {
  for (std::size_t i = 0; i < cases_.size(); ++i) {
    const auto response = client_->Get(std::string(kRest) + "Valor/" + std::to_string(i) + "/");
    EXPECT_EQ(response.result_int(), 200u) << cases_[i].text;
    EXPECT_EQ(response.body(), R"({"result":[{"v":)" + cases_[i].text + "}]}");
  }
  const auto text = client_->Get(std::string(kRest) + "Texto/");
  EXPECT_EQ(text.body(), R"({"result":["a\u00f1o","\ud83d\ude00"]})");
}

TEST_F(JsonEnvelope, ErrorBodiesAreAsciiToo) {
  const auto response = client_->Get(std::string(kRest) + "Fallo/");
  EXPECT_EQ(response.result_int(), 500u);
  EXPECT_EQ(response.body(), R"({"error":"Fallo en el a\u00f1o \ud83d\ude00: 0.1"})");
}

}  // namespace
}  // namespace ovisto::dsrest
