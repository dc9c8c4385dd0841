/*
 * Tests GetListaBD and SeleccionarBD against the shared fixture data. Profile VENTAS is linked to
 * connections 1, 2, 3, 5 and 6, of which 3 is inactive, and profile SINBD is linked only to 3. A
 * successful selection answers OK with the preferences and writes BD_ID, PARAM_DATABASE and
 * PARAM_DESCRIPCION into the session. A refused one answers a single ERROR key and leaves no
 * database selected.
 */
#include <gmock/gmock.h>

#include "tests/service/session/SessionFixture.h"

namespace ovisto::testing {
namespace {

using Json = nlohmann::ordered_json;
using SelectionTest = SessionFixture;

// Connection 3 is left out because it is inactive and 4 because it is not linked to VENTAS.
// Connections 5 and 6 are listed even though opening them fails, so building the list does not
// open the databases.
TEST_F(SelectionTest, TheListHoldsTheActiveConnectionsOfTheProfile) {
  ASSERT_FALSE(Login("jdoe", "Secreto1").contains("ERROR"));
  EXPECT_EQ(CallJson("GetListaBD"),
            Json::parse(R"([{"id":1,"descripcion":"Tienda"},{"id":2,"descripcion":"Hotel"},
      {"id":5,"descripcion":"Antigua"},{"id":6,"descripcion":"Perdida"}])"));
}

// SOLO's profile is linked only to the inactive connection 3, so nothing is selectable and the
// list holds the id -1 entry alone.
TEST_F(SelectionTest, AProfileWithoutActiveConnectionsGetsTheSingleMarker) {
  ASSERT_FALSE(Login("solo", "pw").contains("ERROR"));
  EXPECT_EQ(CallJson("GetListaBD"),
            Json::parse(R"([{"id":-1,"descripcion":"No hay bases de datos seleccionables"}])"));
}

// Without a login, the list answers its error inside an array, the selection answers an empty
// object, and neither writes to the session or the log.
TEST_F(SelectionTest, WithoutLoginTheListAndTheSelectionRefuse) {
  EXPECT_EQ(CallJson("GetListaBD"), Json::parse(R"([{"ERROR":"Sesion no existente o expirada"}])"));
  EXPECT_EQ(Select(1), Json::object());
  EXPECT_FALSE(session_.Contains("BD_ID"));
  EXPECT_TRUE(log_.Take().empty());
}

// The answer has exactly two keys with OK first, and OK is the text "true", not a JSON boolean.
TEST_F(SelectionTest, ASelectionAnswersOkAndThePreferencesAndFillsTheSession) {
  ASSERT_FALSE(Login("jdoe", "Secreto1").contains("ERROR"));
  const Json answer = Select(1);
  ASSERT_EQ(answer.size(), 2u) << answer.dump();
  EXPECT_EQ(answer.begin().key(), "OK");
  EXPECT_EQ(answer["OK"], "true");
  EXPECT_EQ(answer["PREFS"].size(), 31u);
  EXPECT_EQ(session_.Value("BD_ID"), "1");
  EXPECT_EQ(session_.Value("PARAM_DATABASE"), Erp(1));  // IP, ":" and the path
  EXPECT_EQ(session_.Value("PARAM_DESCRIPCION"), "Tienda");
  EXPECT_TRUE(log_.Has(2, "Base de datos seleccionada"));
}

TEST_F(SelectionTest, ASecondSelectionInTheSameSessionSwitches) {
  ASSERT_FALSE(Login("jdoe", "Secreto1").contains("ERROR"));
  ASSERT_EQ(Select(1).value("OK", ""), "true");
  const Json second = Select(2);
  EXPECT_EQ(second.value("OK", ""), "true") << second.dump();
  EXPECT_EQ(session_.Value("BD_ID"), "2");
  // Connection 2's row stores the full connection string and an empty IP, so the session takes it
  // unchanged.
  EXPECT_EQ(session_.Value("PARAM_DATABASE"), Erp(2));  // no IP: the path as it stands
  EXPECT_EQ(session_.Value("PARAM_DESCRIPCION"), "Hotel");
  EXPECT_EQ(Select(1).value("OK", ""), "true");
  EXPECT_EQ(session_.Value("BD_ID"), "1");
}

struct RefusedSelection {
  int id;
  std::string errorStart;
};

TEST_F(SelectionTest, RefusedSelectionsLeaveNoDatabaseSelected) {
  const std::vector<RefusedSelection> cases = {
      {3, "No se encuentra la conexión con ID 3"},    // inactive
      {4, "No se encuentra la conexión con ID 4"},    // not linked to the profile
      {99, "No se encuentra la conexión con ID 99"},  // no such row
      {5,
       "Error abriendo BD: La base de datos no está actualizada.  Versión actual: 9.0.5.9. "
       "Versión necesaria: 9.0.6.0"},
      {6, "Error EIBError abriendo BD: "},  // missing file
  };
  ASSERT_FALSE(Login("jdoe", "Secreto1").contains("ERROR"));
  for (const RefusedSelection& refused : cases) {
    // Re-selecting 1 in every iteration puts the session back into the selected state before the
    // next refusal.
    ASSERT_EQ(Select(1).value("OK", ""), "true");
    const Json answer = Select(refused.id);
    // A refusal answers the ERROR key alone, without OK or PREFS.
    ASSERT_EQ(answer.size(), 1u) << answer.dump();
    EXPECT_THAT(answer.value("ERROR", ""), ::testing::StartsWith(refused.errorStart));
    EXPECT_TRUE(log_.Has(0, refused.errorStart)) << refused.id;
    EXPECT_FALSE(session_.Contains("BD_ID")) << refused.id;
    EXPECT_FALSE(session_.Contains("PARAM_DATABASE")) << refused.id;
    // Written only by a selection that succeeded.
    EXPECT_EQ(session_.Value("PARAM_DESCRIPCION"), "Tienda") << refused.id;
    log_.Take();
  }
}

TEST_F(SelectionTest, ADatabaseFailureAnswersTheDatabasesOwnMessageAfterThePrefix) {
  ASSERT_FALSE(Login("jdoe", "Secreto1").contains("ERROR"));
  const std::string path = Erp(6).substr(std::string("127.0.0.1:").size());
  const std::string expected =
      "Error EIBError abriendo BD: I/O error during \"open\" operation for file \"" + path +
      "\"; Error while trying to open file; No such file or directory";
  EXPECT_EQ(Select(6).value("ERROR", ""), expected);
  EXPECT_TRUE(log_.Has(0, expected));
}

// Connection 1 is active but linked only to VENTAS, so SOLO gets the same "not found" answer as
// for an id with no row.
TEST_F(SelectionTest, AnotherProfilesConnectionIsRefusedEvenWhenActive) {
  ASSERT_FALSE(Login("solo", "pw").contains("ERROR"));
  EXPECT_EQ(Select(1).value("ERROR", ""), "No se encuentra la conexión con ID 1");
  EXPECT_FALSE(session_.Contains("BD_ID"));
}

}  // namespace
}  // namespace ovisto::testing
