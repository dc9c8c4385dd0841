/*
 * Tests Decrypt against the tests' Scramble and the LoginJSON method through SessionFixture, whose
 * Login helper sends a login with a scrambled password, whose session_ holds the session's values
 * and whose log_ records what is logged. Decrypt must return each scrambled password unchanged,
 * refuse text that is not Base64 once the tokens are undone, and depend on the key in
 * ScrambleSettings. The login tests cover any case of the login, refusals that leave no LOGIN in
 * the session, a failed login that keeps an earlier one's keys, and requests that are thrown back
 * as MethodError.
 */
#include <gmock/gmock.h>

#include "service/session/Decrypt.h"
#include "tests/service/session/SessionFixture.h"

namespace ovisto::testing {
namespace {

using Json = nlohmann::ordered_json;

TEST(DecryptTest, UndoesTheClientsScramblingWithTheTokens) {
  const ScrambleSettings settings = SessionMethodsSettings{}.scramble;
  // The passwords cover lengths one and two, symbol-only text and 8-bit bytes.
  for (const std::string& password :
       std::vector<std::string>{"a", "ab", "Secreto1", "?>?>~~//==++", "\xF1\xE1"}) {
    const std::string scrambled = Scramble(password, settings);
    // The scrambled text holds none of Base64's '+', '/' or '=', so these must be carried by the
    // tokens.
    EXPECT_EQ(scrambled.find_first_of("+/="), std::string::npos) << scrambled;
    EXPECT_EQ(Decrypt(scrambled, settings), password);
  }
}

TEST(DecryptTest, RejectsTextThatIsNotBase64AfterTheTokens) {
  const ScrambleSettings settings = SessionMethodsSettings{}.scramble;
  // Empty, a length that is not a multiple of four, a non-Base64 character, '=' inside the text,
  // padding only, and a trailing newline.
  for (const std::string bad : {"", "abc", "ab!d", "a=bc", "====", "QUJD\n"}) {
    EXPECT_THROW(Decrypt(bad, settings), DecryptError) << bad;
  }
}

TEST(DecryptTest, TheKeyIsASetting) {
  ScrambleSettings other = SessionMethodsSettings{}.scramble;
  other.key = 123;
  const std::string scrambled = Scramble("Secreto1", other);
  EXPECT_EQ(Decrypt(scrambled, other), "Secreto1");
  // Decrypting with the default key returns some other text rather than throwing.
  EXPECT_NE(Decrypt(scrambled, SessionMethodsSettings{}.scramble), "Secreto1");
}

using LoginTest = SessionFixture;

TEST_F(LoginTest, AnyCaseOfTheLoginFindsTheUserAndFillsTheSession) {
  for (const std::string login : {"jdoe", "JDoe", "JDOE"}) {
    const Json answer = Login(login, "Secreto1");
    std::vector<std::string> keys;
    for (const auto& [key, value] : answer.items()) keys.push_back(key);
    EXPECT_THAT(keys, ::testing::ElementsAre("TIMEST", "SESSIONID", "PERFIL")) << answer.dump();
    EXPECT_EQ(answer["SESSIONID"], session_.Id());
    EXPECT_EQ(answer["PERFIL"], "VENTAS");
    // LOGIN keeps the spelling sent, not one single stored spelling.
    EXPECT_EQ(session_.Value("LOGIN"), login);
    EXPECT_EQ(session_.Value("PERFIL"), "VENTAS");
    EXPECT_TRUE(log_.Has(3, "Login correcto"));
  }
}

struct RefusedLogin {
  const char* name;
  Json request;
  const char* error;
};

TEST_F(LoginTest, RefusedLoginsAnswerTheirErrorAndLeaveNoLogin) {
  const ScrambleSettings scramble = Settings().scramble;
  // Case matters in the password but not in the login: "secreto1" is refused for a user whose
  // password is "Secreto1".
  const std::vector<RefusedLogin> cases = {
      {"password differing in case",
       {{"LOGIN", "jdoe"}, {"PASSWORD", Scramble("secreto1", scramble)}},
       "Contraseña incorrecta"},
      {"no password", {{"LOGIN", "jdoe"}}, "Contraseña incorrecta"},
      {"empty password", {{"LOGIN", "jdoe"}, {"PASSWORD", ""}}, "Contraseña incorrecta"},
      {"not Base64", {{"LOGIN", "jdoe"}, {"PASSWORD", "abc"}}, "Contraseña incorrecta"},
      {"empty stored password, no password", {{"LOGIN", "vacio"}}, "Contraseña incorrecta"},
      {"empty stored password, bad scramble",
       {{"LOGIN", "vacio"}, {"PASSWORD", "x"}},
       "Contraseña incorrecta"},
      {"empty stored password, empty scramble",
       {{"LOGIN", "vacio"}, {"PASSWORD", ""}},
       "Contraseña incorrecta"},
      {"unknown user",
       {{"LOGIN", "nadie"}, {"PASSWORD", Scramble("x", scramble)}},
       "Usuario no existente"},
      {"quote in the login",
       {{"LOGIN", "x' OR '1'='1"}, {"PASSWORD", Scramble("x", scramble)}},
       "Usuario no existente"},
      {"very long login", {{"LOGIN", std::string(5000, 'J')}}, "Usuario no existente"},
  };
  for (const RefusedLogin& refused : cases) {
    // A fresh session per case, so a LOGIN left by one case cannot show up in another.
    dsrest::Session session("S-refused", nullptr);
    const Json answer = std::get<Json>(Call("LoginJSON", {refused.request.dump()}, &session));
    EXPECT_EQ(answer.value("ERROR", ""), refused.error) << refused.name;
    EXPECT_FALSE(answer.contains("SESSIONID")) << refused.name;
    EXPECT_FALSE(session.Contains("LOGIN")) << refused.name;
    EXPECT_TRUE(log_.Has(0, refused.error)) << refused.name;
    // Emptying the log keeps each case's Has check to its own records.
    log_.Take();
  }
}

TEST_F(LoginTest, ABadScrambleIsLoggedByDecrypt) {
  // "abc" is not Base64, so Decrypt logs its own level-0 error besides the refusal.
  Call("LoginJSON", {Json{{"LOGIN", "jdoe"}, {"PASSWORD", "abc"}}.dump()});
  EXPECT_TRUE(log_.Has(0, "Error en OvistoData::Decrypt "));
}

TEST_F(LoginTest, AFailedLoginKeepsTheKeysOfAnEarlierOne) {
  ASSERT_FALSE(Login("jdoe", "Secreto1").contains("ERROR"));
  EXPECT_EQ(Login("solo", "mal").value("ERROR", ""), "Contraseña incorrecta");
  EXPECT_EQ(session_.Value("LOGIN"), "jdoe");
  EXPECT_EQ(session_.Value("PERFIL"), "VENTAS");
}

// Neither request gets an ERROR answer; both throw MethodError, and nothing is logged.
TEST_F(LoginTest, ARequestThatIsNotAnObjectOrHasNoLoginIsTheTransportsError) {
  try {
    Call("LoginJSON", {"not json"});
    FAIL();
  } catch (const dsrest::MethodError& error) {
    EXPECT_STREQ(error.what(), "Parámetros recibidos incorrectos");
  }
  try {
    Call("LoginJSON", {R"({"PASSWORD":"x"})"});
    FAIL();
  } catch (const dsrest::MethodError& error) {
    EXPECT_STREQ(error.what(), "Usuario no existente");
  }
  EXPECT_TRUE(log_.Take().empty());
}

}  // namespace
}  // namespace ovisto::testing
