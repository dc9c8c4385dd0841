/*
 * Tests how preferences are saved through SavePrefs and read back in the PREFS part of a
 * selection, with each user and connection stored as an ini section named "login||id" (here
 * "jdoe||1"). Each test calls the registered methods through the fixture. SavePrefs only works
 * once the session has logged in, so most tests call LogInAndSelect first. The fixture's ini_,
 * log_ and session_ are fresh for every test, so sections and log records left by one test never
 * reach another.
 */
#include <fstream>
#include <sstream>

#include <gmock/gmock.h>

#include "service/session/Preferences.h"
#include "tests/service/session/SessionFixture.h"

namespace ovisto::testing {
namespace {

using Json = nlohmann::ordered_json;

class PrefsTest : public SessionFixture {
 protected:
  // Logs in as jdoe and selects connection 1, then empties the log so that later Has checks see
  // only the records from the test's own calls.
  void LogInAndSelect() {
    ASSERT_FALSE(Login("jdoe", "Secreto1").contains("ERROR"));
    ASSERT_EQ(Select(1).value("OK", ""), "true");
    log_.Take();
  }
  // SavePrefs takes a single Text parameter, so the request object is sent as its JSON text.
  bool Save(const Json& request) { return CallBool("SavePrefs", {request.dump()}); }
  // Reads the whole ini file as raw text so a test can compare it byte for byte before and after a
  // call.
  std::string IniText() {
    std::ifstream in(ini_.Path());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

// ordered_json keeps the order in which the selection wrote the keys, so front and back check that
// order as well as the count of 31.
TEST_F(PrefsTest, ANewUserAndConnectionGetTheDefaults) {
  LogInAndSelect();
  const Json prefs = Select(1)["PREFS"];
  std::vector<std::string> off;
  std::vector<std::string> keys;
  for (const auto& [key, value] : prefs.items()) {
    keys.push_back(key);
    // get<bool> throws on a value that is not a JSON boolean, so this loop also checks that every
    // default is a boolean.
    if (!value.get<bool>()) off.push_back(key);
  }
  EXPECT_EQ(keys.size(), 31u);
  EXPECT_EQ(keys.front(), "AL");
  EXPECT_EQ(keys.back(), "MN_LG");
  EXPECT_THAT(off, ::testing::ElementsAre("AL", "NF", "TJ_EPP", "TJ_HIO", "TJ_HO", "TJ_HD", "TJ_HG",
                                          "TJ_OR", "MN_OC", "MN_HT"));
}

TEST_F(PrefsTest, SavingOneKeyTouchesOnlyThatKeyAndTheNextSelectionAnswersIt) {
  LogInAndSelect();
  // Writes a value before the save, to show that the save leaves keys it was not sent alone.
  ini_.WriteString("jdoe||1", "TJ_GB", "0");
  EXPECT_TRUE(Save({{"LOGIN", "jdoe"}, {"BD_ID", 1}, {"PREFS", {{"AL", true}}}}));
  EXPECT_EQ(ini_.ReadString("jdoe||1", "AL", ""), "1");
  // Two values: the TJ_GB written above and the AL just saved, so no other defaults were written
  // out.
  EXPECT_EQ(ini_.ReadSection("jdoe||1").size(), 2u);
  const Json prefs = Select(1)["PREFS"];
  EXPECT_EQ(prefs["AL"], true);
  EXPECT_EQ(prefs["TJ_GB"], false);
  EXPECT_TRUE(log_.Has(2, "Preferencias guardadas."));
}

// Only JSON true and the text "true" store "1". The number 1, the text "TRUE" and false all store
// "0", and the unknown key XX is not written. BD_ID is sent here as the text "1" and is still
// accepted.
TEST_F(PrefsTest, OnlyTheTextTrueSwitchesAPreferenceOn) {
  LogInAndSelect();
  EXPECT_TRUE(Save(
      {{"LOGIN", "jdoe"},
       {"BD_ID", "1"},
       {"PREFS", {{"AL", "true"}, {"NF", 1}, {"TJ_GB", "TRUE"}, {"TJ_CB", false}, {"XX", true}}}}));
  EXPECT_EQ(ini_.ReadString("jdoe||1", "AL", ""), "1");
  EXPECT_EQ(ini_.ReadString("jdoe||1", "NF", ""), "0");
  EXPECT_EQ(ini_.ReadString("jdoe||1", "TJ_GB", ""), "0");
  EXPECT_EQ(ini_.ReadString("jdoe||1", "TJ_CB", ""), "0");
  EXPECT_FALSE(ini_.ValueExists("jdoe||1", "XX"));
}

// Each stored value that does not parse as an integer falls back to its key's default. MN_ST (on
// by default) reads "yes" as true, and AL (off by default) reads "yes" as false. NF holds the
// integer 7, which is nonzero, so it reads true even though its default is off.
TEST_F(PrefsTest, AStoredValueThatIsNoIntegerReadsAsTheDefault) {
  LogInAndSelect();
  ini_.WriteString("jdoe||1", "MN_ST", "yes");
  ini_.WriteString("jdoe||1", "AL", "yes");
  ini_.WriteString("jdoe||1", "NF", "7");
  const Json prefs = Select(1)["PREFS"];
  EXPECT_EQ(prefs["MN_ST"], true);
  EXPECT_EQ(prefs["AL"], false);
  EXPECT_EQ(prefs["NF"], true);
}

// One refused request: name labels failures, request is the raw argument text, and logged is the
// expected start of the level-0 record.
struct RefusedSave {
  const char* name;
  std::string request;
  std::string logged;  // start of the level-0 record
};

TEST_F(PrefsTest, RefusedSavesAnswerFalseLogAtLevelZeroAndWriteNothing) {
  LogInAndSelect();
  const std::vector<RefusedSave> cases = {
      {"no PREFS", R"({"LOGIN":"jdoe","BD_ID":1})",
       "Error guardando preferecias: Parámetros incorrectos. No hay preferencias para guardar."},
      {"no LOGIN", R"({"BD_ID":1,"PREFS":{"AL":true}})",
       "Error guardando preferecias: Parámetros incorrectos. Login no existe."},
      {"no BD_ID", R"({"LOGIN":"jdoe","PREFS":{"AL":true}})",
       "Error guardando preferecias: Parámetros incorrectos. ID de BD no existe."},
      {"BD_ID not an integer", R"({"LOGIN":"jdoe","BD_ID":"uno","PREFS":{"AL":true}})",
       "Error guardando preferecias: "},
      {"not an object", R"([1,2])", "Error guardando preferecias: "},
      {"PREFS not an object", R"({"LOGIN":"jdoe","BD_ID":1,"PREFS":[true]})",
       "Error guardando prefs: "},
      {"another login", R"({"LOGIN":"solo","BD_ID":1,"PREFS":{"AL":true}})",
       "Preferencias rechazadas"},
  };
  // Each case must answer false, log its level-0 record and no success record. Emptying the log
  // between cases keeps one case's records from satisfying the next.
  for (const RefusedSave& refused : cases) {
    EXPECT_FALSE(CallBool("SavePrefs", {refused.request})) << refused.name;
    EXPECT_TRUE(log_.Has(0, refused.logged)) << refused.name;
    EXPECT_FALSE(log_.Has(2, "Preferencias guardadas.")) << refused.name;
    log_.Take();
  }
  // None of the refused requests created the section of either login.
  EXPECT_TRUE(ini_.ReadSection("jdoe||1").empty());
  EXPECT_TRUE(ini_.ReadSection("solo||1").empty());
}

// Without a login, the call is refused before anything is logged or written.
TEST_F(PrefsTest, WithoutLoginNothingIsSavedOrLogged) {
  EXPECT_FALSE(CallBool("SavePrefs", {R"({"LOGIN":"jdoe","BD_ID":1,"PREFS":{"AL":true}})"}));
  EXPECT_TRUE(log_.Take().empty());
  EXPECT_TRUE(ini_.ReadSection("jdoe||1").empty());
}

TEST_F(PrefsTest, AHostileLoginIsRefusedAndLeavesTheFileIntact) {
  // Seeds an existing section so that the text compared before and after holds real content,
  // including the section name that the second login carries after its line break.
  ini_.WriteString("Sistema", "RutaBDSistema", "/x/OVISTO.SISTEMA.FDB");
  const std::string before = IniText();
  // Logins holding ']' or line breaks are passed to WritePrefs directly; each must be refused with
  // a level-0 record.
  for (const std::string login : {"a]b", "x]\n[Sistema", "x\r\nRutaBDSistema=/evil"}) {
    EXPECT_FALSE(WritePrefs(ini_, log_, login, 1, Json{{"AL", true}})) << login;
    EXPECT_TRUE(log_.Has(0, "Error guardando prefs: ")) << login;
    log_.Take();
  }
  // The same through the published method, for a session whose login holds ']'.
  session_.Set("LOGIN", "a]b");
  // The session's LOGIN is set to "a]b" so that it matches the request's LOGIN and the call
  // reaches the writer.
  EXPECT_FALSE(CallBool("SavePrefs", {R"({"LOGIN":"a]b","BD_ID":1,"PREFS":{"AL":true}})"}));
  EXPECT_FALSE(log_.Has(2, "Preferencias guardadas."));
  // The file must be byte-identical after all four attempts.
  EXPECT_EQ(IniText(), before);
}

}  // namespace
}  // namespace ovisto::testing
