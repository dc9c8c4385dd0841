#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/fb/Database.h"
#include "platform/fb/DbError.h"
#include "platform/fb/Transaction.h"
#include "service/frame/ErpConnection.h"
#include "tests/service/frame/MapSession.h"
#include "tests/support/TestDatabase.h"

namespace ovisto {
namespace {

using ::testing::HasSubstr;

class CheckVersionBDTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::make_unique<testing::TempDbFolder>();
    // The version table starts empty, and SetVersionRow fills it per case.
    versioned_ = testing::CreateTestDatabase(*folder_, "versioned.fdb", R"sql(
CREATE TABLE APP_VERSION (V_MAYOR INTEGER, V_MENOR INTEGER, V_RELEASE INTEGER, V_COMPILACION INTEGER);
)sql");
    // Has no APP_VERSION, so reading the version fails.
    unversioned_ =
        testing::CreateTestDatabase(*folder_, "unversioned.fdb", "CREATE TABLE OTRA (A INTEGER);");
  }
  static void TearDownTestSuite() { folder_.reset(); }

  // The one row of APP_VERSION, or none when `row` is empty.
  static void SetVersionRow(const std::string& row) {
    auto database = fb::Database::Attach(versioned_, testing::LocalServerSettings());
    fb::Transaction transaction(database);
    // Deleting first keeps at most one row, and an empty `row` leaves the table empty, which reads
    // as 0.0.0.0.
    transaction.ExecuteImmediate("DELETE FROM APP_VERSION");
    // The row is pasted in as SQL values, so "NULL, NULL, NULL, NULL" stores a row of nulls, which
    // also reads as 0.0.0.0.
    if (!row.empty()) transaction.ExecuteImmediate("INSERT INTO APP_VERSION VALUES (" + row + ")");
    transaction.Commit();
  }

  bool Check(const std::string& database, const std::string& minVersion, std::string& message) {
    TOvistoSessionData session(testing::LocalServerSettings(), log_,
                               [minVersion] { return minVersion; });
    session.SetDatabaseName(database);
    const bool result = session.CheckVersionBD(message);
    // Read after the check, which is what fills both versions.
    actual_ = session.VersionActual.ToString();
    needed_ = session.VersionNecesaria.ToString();
    return result;
  }

  inline static std::unique_ptr<testing::TempDbFolder> folder_;
  inline static std::string versioned_;
  inline static std::string unversioned_;
  testing::RecordingLog log_;
  std::string actual_;
  std::string needed_;
};

TEST_F(CheckVersionBDTest, ComparesTheDatabaseWithTheMinimum) {
  struct Case {
    std::string row;
    bool accepted;
    std::string actual;
  };
  for (const auto& c :
       {Case{"9, 0, 6, 0", true, "9.0.6.0"}, Case{"10, 0, 0, 0", true, "10.0.0.0"},
        Case{"9, 0, 5, 9", false, "9.0.5.9"}, Case{"9, 0, 5, 100", false, "9.0.5.100"},
        Case{"", false, "0.0.0.0"}, Case{"NULL, NULL, NULL, NULL", false, "0.0.0.0"}}) {
    SCOPED_TRACE(c.row);
    SetVersionRow(c.row);
    // A preset text lets the test prove that an accepted check leaves the message alone.
    std::string message = "sin tocar";
    EXPECT_EQ(Check(versioned_, "9.0.6.0", message), c.accepted);
    EXPECT_EQ(actual_, c.actual);
    EXPECT_EQ(needed_, "9.0.6.0");
    EXPECT_EQ(message, c.accepted ? "sin tocar"
                                  : "La base de datos no está actualizada.  Versión actual: " +
                                        c.actual + ". Versión necesaria: 9.0.6.0");
  }
  // A rejection is reported only through the message and is never logged.
  EXPECT_TRUE(log_.Records().empty());
}

TEST_F(CheckVersionBDTest, AcceptsTheDatabaseWhenTheVersionsCannotBeRead) {
  SetVersionRow("9, 0, 5, 9");
  struct Case {
    const char* what;
    std::string database;
    std::string minVersion;
    std::string logged;
  };
  for (const auto& c :
       {Case{"no APP_VERSION", unversioned_, "9.0.6.0", "APP_VERSION"},
        Case{"three parts", versioned_, "9.0.6", "9.0.6"},
        Case{"no minimum in the version block", versioned_, "", "''"},
        Case{"not a number", versioned_, "9.0.x.0", "'x'"},
        Case{"no database", "127.0.0.1:" + folder_->File("none.fdb"), "9.0.6.0", "none.fdb"}}) {
    SCOPED_TRACE(c.what);
    testing::RecordingLog log;
    std::string message = "sin tocar";
    TOvistoSessionData session(testing::LocalServerSettings(), log, [&] { return c.minVersion; });
    session.SetDatabaseName(c.database);
    EXPECT_TRUE(session.CheckVersionBD(message));
    EXPECT_EQ(message, "sin tocar");
    EXPECT_EQ(session.VersionActual.ToString(), "6.0.0.0");
    EXPECT_EQ(session.VersionNecesaria.ToString(), "6.0.0.0");
    const auto records = log.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, 0);
    // These records are attributed to "Sistema" with origin "-", not to a user.
    EXPECT_EQ(records[0].user, "Sistema");
    EXPECT_EQ(records[0].origin, "-");
    EXPECT_THAT(records[0].text, ::testing::StartsWith("Error recuperando versiones de bds "));
    EXPECT_THAT(records[0].text, HasSubstr(c.logged));
  }
}

TEST(SessionDataTest, DestructionRollsBackAndClosesAfterAFailedStatement) {
  testing::TempDbFolder folder;
  const auto path = testing::CreateTestDatabase(folder, "erp.fdb", "CREATE TABLE T (A INTEGER);");
  testing::RecordingLog log;
  {
    // No version callback is given, since this test only opens a session and queries.
    TOvistoSessionData session(testing::LocalServerSettings(), log, nullptr);
    session.SetDatabaseName(path);
    session.Open();
    EXPECT_TRUE(session.Connected());
    auto& query = session.PrepareQuery("SELECT A FROM T");
    query.Execute();
    // The failed prepare comes after a query has run, so the destructor must roll back and close
    // while that statement is still open.
    EXPECT_THROW(session.PrepareQuery("SELECT NO_SUCH FROM T"), fb::DbError);
  }  // nothing escapes the destructor
  // The database can be dropped: no attachment was left behind.
  auto database = fb::Database::Attach(path, testing::LocalServerSettings());
  EXPECT_NO_THROW(database.Drop());
}

}  // namespace
}  // namespace ovisto
