/*
 * Tests upgrades of an existing system database. The fixture creates a database of this build,
 * then rewrites its stored version and, where needed, its USUARIO table to an older form before a
 * new SystemDatabase opens it. Recording builds scripts whose data part appends a numbered row to
 * RUN_LOG, so the order in which scripts ran can be read back. The tests check number ordering,
 * hashing of plain passwords, logins differing only in case, and that a failed script or password
 * step keeps the old version so it runs again.
 */
#include <string>

#include "platform/fb/Statement.h"
#include "platform/fb/Transaction.h"
#include "service/systemdb/UpgradeScripts.h"
#include "shared/security/PasswordHash.h"
#include "tests/service/systemdb/SystemDatabaseFixture.h"

namespace ovisto::testing {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Schema part of the test scripts: a table that records which scripts ran, made only once.
constexpr const char* kRunLogTable = R"(
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'RUN_LOG')) THEN
    EXECUTE STATEMENT 'CREATE TABLE RUN_LOG (SEQ INTEGER, NAME VARCHAR(20))';
END^
SET TERM ; ^
)";

// SEQ is COUNT(*) + 1 of the rows already present, so the first script to run writes 1 and the
// next 2. The empty dataStep leaves only the two SQL parts to run.
TUpgradeScript Recording(const std::string& name) {
  return TUpgradeScript{.name = name,
                        .schemaSql = kRunLogTable,
                        .dataSql = "INSERT INTO RUN_LOG (SEQ, NAME) SELECT COUNT(*) + 1, '" + name +
                                   "' FROM RUN_LOG;",
                        .dataStep = {}};
}

class UpgradeTest : public SystemDatabaseFixture {
 protected:
  // A database of this build, then its stored version set to the four numbers.
  void CreateAt(int major, int minor, int release, int build) {
    // The database is first made at the build version so every table exists; lowering the stored
    // numbers afterward makes the next start treat it as older.
    ASSERT_TRUE(Make()->FOpenBDOvisto());
    Execute(DefaultFile(), "UPDATE APP_VERSION SET V_MAYOR = " + std::to_string(major) +
                               ", V_MENOR = " + std::to_string(minor) +
                               ", V_RELEASE = " + std::to_string(release) +
                               ", V_COMPILACION = " + std::to_string(build) + ";");
    // Dropping the creation records leaves the log holding only what the upgrade under test
    // writes.
    TakeRecords();
  }

  // USUARIO as the first schema left it (plain passwords in an 8-character column, no unique
  // login index), holding the rows `inserts` adds.
  void MakeUsersOld(const std::string& inserts) {
    // Rows are deleted before the NOT NULL column is added back, so no existing row lacks a value;
    // the inserts then refill the table.
    Execute(DefaultFile(), R"(
      DROP INDEX UK_USUARIO_LOGIN_UPPER;
      DELETE FROM USUARIO;
      ALTER TABLE USUARIO DROP PASS;
      ALTER TABLE USUARIO ADD PASS VARCHAR(8) NOT NULL;
    )" + inserts);
  }

  std::vector<std::string> ScriptRecords() {
    std::vector<std::string> texts;
    for (const auto& record : TakeRecords()) {
      // 18 is the length of "Ejecutando script " with its trailing space, which leaves just the
      // script name.
      if (record.text.starts_with("Ejecutando script ")) texts.push_back(record.text.substr(18));
    }
    return texts;
  }
};

TEST_F(UpgradeTest, RunsTheScriptsAboveTheStoredVersionInNumberOrder) {
  CreateAt(1, 0, 1, 0);
  auto options = Options();
  options.buildVersion = TVersion(10, 0, 0, 0);
  options.scripts = [] {
    // Listed out of order; V_10 sorts before V_2 as a name but comes after it as a number.
    auto scripts = TFScriptsDB("tulip").Scripts();
    scripts.insert(scripts.begin(), Recording("V_10_00_00_000"));
    scripts.push_back(Recording("V_2_00_00_000"));
    scripts.push_back(Recording("V_1_00_02_000"));
    return scripts;
  };
  ASSERT_TRUE(Make(options)->FOpenBDOvisto());
  EXPECT_EQ(ScriptRecords(),
            (std::vector<std::string>{"V_1_00_02_000", "V_2_00_00_000", "V_10_00_00_000"}));
  EXPECT_EQ(Query(DefaultFile(), "SELECT SEQ, NAME FROM RUN_LOG ORDER BY SEQ"),
            (Rows{{"1", "V_1_00_02_000"}, {"2", "V_2_00_00_000"}, {"3", "V_10_00_00_000"}}));
  // After the last script, the stored version becomes the build version.
  EXPECT_EQ(Query(DefaultFile(), "SELECT * FROM APP_VERSION"), (Rows{{"10", "0", "0", "0"}}));
}

TEST_F(UpgradeTest, OldSchemaGetsBothBuildScriptsAndItsPlainPasswordsHashed) {
  CreateAt(0, 5, 0, 0);
  MakeUsersOld(R"(
    INSERT INTO USUARIO (USUARIO_, LOGIN, PASS, PERFIL_) VALUES ('ADMIN', 'admin', 'tulip', 'GERENTE');
    INSERT INTO USUARIO (USUARIO_, LOGIN, PASS, PERFIL_) VALUES ('ANA', 'ana', 'x9', 'GERENTE');
  )");
  ASSERT_TRUE(Make()->FOpenBDOvisto());
  EXPECT_EQ(ScriptRecords(), (std::vector<std::string>{"V_1_00_00_000", "V_1_00_01_000"}));
  const Rows users = Query(DefaultFile(), "SELECT USUARIO_, PASS FROM USUARIO ORDER BY USUARIO_");
  ASSERT_EQ(users.size(), 2u);
  EXPECT_TRUE(VerifyPassword("tulip", users[0][1])) << users[0][1];
  EXPECT_TRUE(VerifyPassword("x9", users[1][1])) << users[1][1];
  EXPECT_EQ(Query(DefaultFile(), "SELECT * FROM APP_VERSION"), (Rows{{"1", "0", "1", "0"}}));

  // Logins differing only in case are refused from now on.
  EXPECT_ANY_THROW(Execute(
      DefaultFile(), "INSERT INTO USUARIO (USUARIO_, LOGIN, PASS) VALUES ('B', 'ANA', 'h');"));
}

// An older program allowed logins that differ only in case. The upgrade must not lock anybody
// out: the passwords are hashed all the same, the version is stored, the collisions are logged
// and the unique login index waits until they are renamed.
TEST_F(UpgradeTest, LoginsDifferingOnlyInCaseAreHashedLoggedAndLeftWithoutTheIndex) {
  CreateAt(1, 0, 0, 0);
  MakeUsersOld(R"(
    INSERT INTO USUARIO (USUARIO_, LOGIN, PASS, PERFIL_) VALUES ('ADMIN', 'admin', 'tulip', 'GERENTE');
    INSERT INTO USUARIO (USUARIO_, LOGIN, PASS, PERFIL_) VALUES ('ANA1', 'ana', 'uno', 'GERENTE');
    INSERT INTO USUARIO (USUARIO_, LOGIN, PASS, PERFIL_) VALUES ('ANA2', 'ANA', 'dos', 'GERENTE');
    INSERT INTO USUARIO (USUARIO_, LOGIN, PASS, PERFIL_) VALUES ('PEPE1', 'Pepe', 'p1', 'GERENTE');
    INSERT INTO USUARIO (USUARIO_, LOGIN, PASS, PERFIL_) VALUES ('PEPE2', 'pepe', 'p2', 'GERENTE');
  )");
  ASSERT_TRUE(Make()->FOpenBDOvisto());

  const std::vector<LogRecord> records = TakeRecords();
  std::vector<std::string> lines;
  for (const LogRecord& record : records) {
    lines.push_back(std::to_string(record.level) + "|" + record.text);
    // No record may carry any of the plain passwords.
    for (const std::string password : {"tulip", "uno", "dos", "p1", "p2"}) {
      EXPECT_EQ(record.text.find(password), std::string::npos) << record.text;
    }
  }
  // The script record is at level 2. A level-1 warning follows, then one level-1 record per group
  // of logins equal without case, each listing the logins with their users.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "2|Ejecutando script V_1_00_01_000",
                       "1|No se crea el índice único de LOGIN: hay logins que solo se distinguen "
                       "por mayúsculas y minúsculas. Renómbrelos",
                       "1|Logins que solo se distinguen por mayúsculas: ANA (usuario ANA2), ana "
                       "(usuario ANA1)",
                       "1|Logins que solo se distinguen por mayúsculas: Pepe (usuario PEPE1), pepe "
                       "(usuario PEPE2)",
                   }));
  EXPECT_EQ(Query(DefaultFile(), "SELECT * FROM APP_VERSION"), (Rows{{"1", "0", "1", "0"}}));
  const Rows users = Query(DefaultFile(), "SELECT USUARIO_, PASS FROM USUARIO ORDER BY USUARIO_");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"ADMIN", "tulip"}, {"ANA1", "uno"}, {"ANA2", "dos"}, {"PEPE1", "p1"}, {"PEPE2", "p2"}};
  ASSERT_EQ(users.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(users[i][0], expected[i].first);
    EXPECT_TRUE(VerifyPassword(expected[i].second, users[i][1])) << users[i][1];
  }
  // The index is absent from RDB$INDICES even though the version was stored.
  EXPECT_EQ(
      Query(DefaultFile(),
            "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'UK_USUARIO_LOGIN_UPPER'"),
      (Rows{{"0"}}));

  // Reached: the next start runs nothing and writes nothing.
  ASSERT_TRUE(Make()->FOpenBDOvisto());
  EXPECT_TRUE(TakeRecords().empty());
}

TEST_F(UpgradeTest, ScriptThatFailedHalfWayRunsAgainOnceTheCauseIsFixed) {
  CreateAt(1, 0, 1, 0);
  auto options = Options();
  options.buildVersion = TVersion(1, 0, 2, 0);
  options.scripts = [] {
    TUpgradeScript script = Recording("V_1_00_02_000");
    // The extra INSERT targets a table that does not exist and comes after the RUN_LOG insert in
    // the same data part.
    script.dataSql += "INSERT INTO MISSING_TABLE (A) VALUES (1);";
    return std::vector<TUpgradeScript>{script};
  };
  ASSERT_TRUE(Make(options)->FOpenBDOvisto());
  const auto records = TakeRecords();
  // Three records: the script start, a level-0 failure notice, and the database error naming the
  // table.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1].level, 0);
  EXPECT_EQ(records[1].text,
            "Ha habido un problema actualizando la base de datos a la nueva versión");
  EXPECT_NE(records[2].text.find("MISSING_TABLE"), std::string::npos) << records[2].text;
  // Nothing of the data part stayed; the structure part did, and is not made twice.
  EXPECT_EQ(Query(DefaultFile(), "SELECT COUNT(*) FROM RUN_LOG"), (Rows{{"0"}}));
  EXPECT_EQ(Query(DefaultFile(), "SELECT * FROM APP_VERSION"), (Rows{{"1", "0", "1", "0"}}));

  // Once the table exists, the same script runs again. Its guarded schema part leaves RUN_LOG as
  // it is, and the data part now commits both inserts and the new version.
  Execute(DefaultFile(), "CREATE TABLE MISSING_TABLE (A INTEGER);");
  ASSERT_TRUE(Make(options)->FOpenBDOvisto());
  EXPECT_EQ(ScriptRecords(), (std::vector<std::string>{"V_1_00_02_000"}));
  EXPECT_EQ(Query(DefaultFile(), "SELECT SEQ, NAME FROM RUN_LOG"), (Rows{{"1", "V_1_00_02_000"}}));
  EXPECT_EQ(Query(DefaultFile(), "SELECT COUNT(*) FROM MISSING_TABLE"), (Rows{{"1"}}));
  EXPECT_EQ(Query(DefaultFile(), "SELECT * FROM APP_VERSION"), (Rows{{"1", "0", "2", "0"}}));
}

TEST_F(UpgradeTest, FailedPasswordConversionKeepsTheOldVersionAndRunsAgain) {
  CreateAt(1, 0, 0, 0);
  // Every user gets the plain seed text, so the conversion has a plain password to hash.
  Execute(DefaultFile(), "UPDATE USUARIO SET PASS = 'tulip';");
  auto options = Options();
  bool failOnce = true;
  options.scripts = [&failOnce] {
    auto scripts = TFScriptsDB("tulip").Scripts();
    auto convert = scripts[1].dataStep;
    // The wrapper runs the real conversion, then throws on the first call only; std::exchange
    // returns true once and leaves false, so the next start gets through.
    scripts[1].dataStep = [convert, &failOnce](fb::Transaction& transaction) {
      convert(transaction);
      if (std::exchange(failOnce, false)) throw std::runtime_error("disco lleno");
    };
    return scripts;
  };
  ASSERT_TRUE(Make(options)->FOpenBDOvisto());
  // The throw came after the conversion had run, yet the password is still plain and the version
  // unchanged, so the step's work did not stay.
  EXPECT_EQ(Query(DefaultFile(), "SELECT PASS FROM USUARIO"), (Rows{{"tulip"}}));
  EXPECT_EQ(Query(DefaultFile(), "SELECT * FROM APP_VERSION"), (Rows{{"1", "0", "0", "0"}}));
  TakeRecords();
  ASSERT_TRUE(Make(options)->FOpenBDOvisto());
  const Rows pass = Query(DefaultFile(), "SELECT PASS FROM USUARIO");
  EXPECT_TRUE(VerifyPassword("tulip", pass.at(0).at(0)));
  EXPECT_EQ(Query(DefaultFile(), "SELECT * FROM APP_VERSION"), (Rows{{"1", "0", "1", "0"}}));
}

}  // namespace
}  // namespace ovisto::testing
