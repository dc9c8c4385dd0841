/*
 * Tests the methods that answer without a login: the version info, the liveness checks Conectado
 * and OnLine, and GetUserSession. It also checks that the registry holds exactly the expected
 * method signatures. The version answer comes from the fixture's productVersion_, so a test that
 * changes it must call Rebuild before calling the method.
 */
#include <gmock/gmock.h>

#include "tests/service/session/SessionFixture.h"
#include "tests/support/JsonKeys.h"

namespace ovisto::testing {
namespace {

using Json = nlohmann::ordered_json;
using ServiceInfoTest = SessionFixture;

// The version numbers are those of productVersion_ (3, 0, 0, 4). The date only has to match two
// digits, two digits, four digits, then hours and minutes.
TEST_F(ServiceInfoTest, VersionAnswersTheDateTheEmptyAddressesAndTheProductVersion) {
  const Json answer = CallJson("GetVersionServicioJSON");
  EXPECT_THAT(Keys(answer),
              ::testing::ElementsAre("fecha", "urlActualizacion", "urlInstruccionesActualizacion",
                                     "urlInstalacion", "urlInstruccionesInstalacion", "major",
                                     "minor", "release", "build"));
  EXPECT_THAT(answer["fecha"].get<std::string>(),
              ::testing::MatchesRegex("[0-9]{2}-[0-9]{2}-[0-9]{4} [0-9]{2}:[0-9]{2}"));
  EXPECT_EQ(answer["urlInstalacion"], "");
  EXPECT_EQ(answer["major"], 3);
  EXPECT_EQ(answer["minor"], 0);
  EXPECT_EQ(answer["release"], 0);
  EXPECT_EQ(answer["build"], 4);
}

// Rebuild remakes the methods without a product version. The answer then stops after the date and
// the four address fields, carries no ERROR key, and the failure goes only to the level-0 log.
TEST_F(ServiceInfoTest, WithoutAProductVersionTheAnswerStopsAndTheFailureIsLogged) {
  productVersion_.reset();
  Rebuild();
  const Json answer = CallJson("GetVersionServicioJSON");
  EXPECT_EQ(answer.size(), 5u);
  EXPECT_FALSE(answer.contains("ERROR"));
  EXPECT_TRUE(log_.Has(0, "Error obteniendo versión del servicio"));
}

TEST_F(ServiceInfoTest, ConectadoAndOnLineAnswerWithoutLogin) {
  // Each Conectado call adds one level-2 record, so two calls leave two records; OnLine adds none.
  EXPECT_TRUE(CallBool("Conectado", {}));
  EXPECT_TRUE(CallBool("Conectado", {}));
  const auto records = log_.Take();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].level, 2);
  EXPECT_EQ(records[0].text, "Conectado OK");
  EXPECT_EQ(std::get<std::string>(Call("OnLine", {})), "Servicio Ovisto activo");
  EXPECT_TRUE(log_.Take().empty());
}

TEST_F(ServiceInfoTest, GetUserSessionWritesLowerCaseKeysThatAreNoLogin) {
  // GetUserSession answers the session id and stores the fixed lower-case values login, pass and
  // id. Because it never writes the upper-case LOGIN, the methods that check the session still
  // refuse.
  const Json answer = CallJson("GetUserSession", {"7", "como vino"});
  EXPECT_THAT(Keys(answer), ::testing::ElementsAre("ult_sinc", "sid"));
  EXPECT_EQ(answer["sid"], session_.Id());
  EXPECT_EQ(session_.Value("login"), "XNFNSIAI");
  EXPECT_EQ(session_.Value("pass"), "TANGOS");
  EXPECT_EQ(session_.Value("id"), "7");
  EXPECT_FALSE(session_.Contains("LOGIN"));
  // Still not logged in for the methods that check the session.
  EXPECT_EQ(CallJson("GetListaBD"), Json::parse(R"([{"ERROR":"Sesion no existente o expirada"}])"));
  EXPECT_EQ(Select(1), Json::object());
  EXPECT_FALSE(CallBool("SavePrefs", {R"({"LOGIN":"login","BD_ID":1,"PREFS":{"AL":true}})"}));
}

// Invokes the method directly with hand-built arguments, so the output of the TextVar parameter
// can be read back through Out(1).
TEST_F(ServiceInfoTest, GetUserSessionLeavesTheVarParameterAsSent) {
  const dsrest::RegisteredMethod* method = registry_.Find("GetUserSession");
  ASSERT_NE(method, nullptr);
  std::vector<dsrest::CallContext::Argument> arguments(2);
  // An argument is its kind, its request text and its integer value.
  arguments[0] = {dsrest::ParamKind::Integer, "7", 7};
  arguments[1] = {dsrest::ParamKind::TextVar, "como vino", 0};
  dsrest::CallContext call(session_, method->spec, std::move(arguments));
  method->invoke(call);
  EXPECT_EQ(call.Out(1), "como vino");
}

TEST_F(ServiceInfoTest, AllMethodsAreRegisteredWithTheirSignatures) {
  using dsrest::ParamKind;
  using dsrest::ReturnKind;
  const std::vector<std::tuple<std::string, std::vector<ParamKind>, ReturnKind>> expected = {
      {"GetVersionServicioJSON", {}, ReturnKind::Json},
      {"LoginJSON", {ParamKind::Text}, ReturnKind::Json},
      {"GetListaBD", {}, ReturnKind::Json},
      {"SeleccionarBD", {ParamKind::Integer, ParamKind::Text}, ReturnKind::Json},
      {"Conectado", {}, ReturnKind::Boolean},
      {"OnLine", {}, ReturnKind::Text},
      {"GetUserSession", {ParamKind::Integer, ParamKind::TextVar}, ReturnKind::Json},
      {"SavePrefs", {ParamKind::Text}, ReturnKind::Boolean},
  };
  // Comparing the size catches any extra registered method, and the loop checks each of the eight
  // by name, parameter kinds and return kind.
  EXPECT_EQ(registry_.Size(), expected.size());
  for (const auto& [name, params, returns] : expected) {
    const dsrest::RegisteredMethod* method = registry_.Find(name);
    ASSERT_NE(method, nullptr) << name;
    EXPECT_EQ(method->spec.name, name);
    EXPECT_EQ(method->spec.params, params) << name;
    EXPECT_EQ(method->spec.returns, returns) << name;
  }
}

}  // namespace
}  // namespace ovisto::testing
