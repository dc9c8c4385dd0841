/*
 * Tests how SystemDatabase finds, creates, opens and reports on the system database file, using
 * the fixture's data root, ini file and recording log. Each test makes a SystemDatabase and calls
 * FOpenBDOvisto. It then checks files, tables and rows through separate queries, and the exact
 * records taken from the log. Cases cover first and second start, a folder named in the ini file,
 * a stored version newer than the build, open failures, an unreadable file, a folder that cannot
 * be made, and queries through WithConnection.
 */
#include <fstream>
#include <functional>
#include <string>

#include <sys/stat.h>

#include "platform/fb/DbError.h"
#include "platform/fb/Statement.h"
#include "platform/fb/Transaction.h"
#include "service/systemdb/UpgradeScripts.h"
#include "shared/security/PasswordHash.h"
#include "tests/service/systemdb/SystemDatabaseFixture.h"
#include "tests/support/TestDatabase.h"

namespace ovisto::testing {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// RDB$SYSTEM_FLAG is null or zero for tables that are not Firebird's own. TRIM removes the padding
// of the fixed-width name column, so names compare as plain text.
constexpr const char* kTables =
    "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
    "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1";

// Keeps only the text of each record, so sequences of messages can be compared as plain strings.
std::vector<std::string> TextsOf(const std::vector<LogRecord>& records) {
  std::vector<std::string> texts;
  for (const auto& record : records) texts.push_back(record.text);
  return texts;
}

class SystemDatabaseTest : public SystemDatabaseFixture {};

TEST_F(SystemDatabaseTest, FirstStartOnAnEmptyDataRootCreatesEverything) {
  auto options = Options();
  // The scripts are built with a chosen seed password, so the test can check that this value is
  // stored only as a hash and appears in no record.
  options.scripts = [] { return TFScriptsDB("s3cret").Scripts(); };
  auto database = Make(options);
  ASSERT_TRUE(database->FOpenBDOvisto());

  // Reading with lower-case names returns the path, which shows that the folder chosen on first
  // start is recorded in the ini file.
  EXPECT_EQ(ini_.ReadString("sistema", "rutabdsistema", "<none>"), defaultFolder_.string());
  struct stat folderStat {};
  ASSERT_EQ(stat(defaultFolder_.c_str(), &folderStat), 0);
  // The bits 0770 give owner and group full access and others none.
  EXPECT_EQ(folderStat.st_mode & 0777, 0770u);
  EXPECT_EQ(database->DatabaseFile(), DefaultFile());
  EXPECT_EQ(database->DatabaseName(), "127.0.0.1:" + DefaultFile().string());
  EXPECT_TRUE(database->IsConnected());
  EXPECT_TRUE(database->Config().IsOpen());

  EXPECT_EQ(Query(DefaultFile(), kTables), (Rows{{"APP_SCRIPT_ERROR"},
                                                 {"APP_VERSION"},
                                                 {"CONEXION"},
                                                 {"CONFIG"},
                                                 {"PERFIL"},
                                                 {"PERF_CONEX"},
                                                 {"PERF_PERM"},
                                                 {"PERMISO"},
                                                 {"USUARIO"}}));
  EXPECT_EQ(Query(DefaultFile(), "SELECT PERFIL_, NOMBRE FROM PERFIL"),
            (Rows{{"GERENTE", "Gerente"}}));
  const Rows users =
      Query(DefaultFile(), "SELECT USUARIO_, NOMBRE, LOGIN, PERFIL_, PASS FROM USUARIO");
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users[0][0], "ADMIN");
  EXPECT_EQ(users[0][1], "Administrador");
  EXPECT_EQ(users[0][2], "admin");
  EXPECT_EQ(users[0][3], "GERENTE");
  EXPECT_TRUE(IsPasswordHash(users[0][4])) << users[0][4];
  EXPECT_TRUE(VerifyPassword("s3cret", users[0][4]));
  EXPECT_FALSE(VerifyPassword("tulip", users[0][4]));
  EXPECT_EQ(Query(DefaultFile(), "SELECT * FROM APP_VERSION"), (Rows{{"1", "0", "1", "0"}}));

  const auto records = TakeRecords();
  const auto texts = TextsOf(records);
  const std::vector<std::string> expectedStart = {
      "La base de datos de Ovisto aún no existe. Inicie el servicio Ovisto por primera vez para crearla"};
  // Record 0 reports the missing database, record 1 is not checked by text, then the creation
  // attempt and each script follow in number order, five records in all.
  ASSERT_GE(texts.size(), 5u);
  EXPECT_EQ(texts[0], expectedStart[0]);
  EXPECT_EQ(texts[2], "Intentando crearla");
  EXPECT_EQ(texts[3], "Ejecutando script V_1_00_00_000");
  EXPECT_EQ(texts[4], "Ejecutando script V_1_00_01_000");
  EXPECT_EQ(texts.size(), 5u);
  // No record, at any level, may contain the seed password or the server password.
  for (const auto& record : records) {
    EXPECT_EQ(record.user, "Sistema");
    EXPECT_EQ(record.origin, "Sistema");
    EXPECT_EQ(record.text.find("s3cret"), std::string::npos) << record.text;
    EXPECT_EQ(record.text.find(LocalServerSettings().password), std::string::npos) << record.text;
  }
}

TEST_F(SystemDatabaseTest, DefaultSeedPasswordIsTulipStoredAsHash) {
  ASSERT_TRUE(Make()->FOpenBDOvisto());
  const Rows pass = Query(DefaultFile(), "SELECT PASS FROM USUARIO WHERE USUARIO_ = 'ADMIN'");
  ASSERT_EQ(pass.size(), 1u);
  EXPECT_TRUE(VerifyPassword("tulip", pass[0][0]));
}

TEST_F(SystemDatabaseTest, SecondStartOpensAndRunsNothing) {
  ASSERT_TRUE(Make()->FOpenBDOvisto());
  TakeRecords();
  auto second = Make();
  ASSERT_TRUE(second->FOpenBDOvisto());
  // The second SystemDatabase finds the file already at the build version, so it logs nothing,
  // runs no script and adds no second user.
  EXPECT_TRUE(TakeRecords().empty());
  EXPECT_EQ(Query(DefaultFile(), "SELECT COUNT(*) FROM USUARIO"), (Rows{{"1"}}));
  EXPECT_EQ(Query(DefaultFile(), "SELECT * FROM APP_VERSION"), (Rows{{"1", "0", "1", "0"}}));
}

TEST_F(SystemDatabaseTest, IniFileNamingAnotherFolderIsUsedAndThatFolderCreated) {
  const auto other = std::filesystem::path(folder_.Path()) / "elsewhere" / "sys";
  // The section and key are written in mixed case here. The named folder is used and created with
  // its missing parents, and the default folder is never made.
  ini_.WriteString("Sistema", "RutaBDSistema", other.string());
  auto database = Make();
  ASSERT_TRUE(database->FOpenBDOvisto());
  EXPECT_EQ(database->DatabaseFile(), other / "OVISTO.SISTEMA.FDB");
  EXPECT_TRUE(std::filesystem::exists(other / "OVISTO.SISTEMA.FDB"));
  EXPECT_FALSE(std::filesystem::exists(defaultFolder_));
  EXPECT_EQ(Query(other / "OVISTO.SISTEMA.FDB", "SELECT * FROM APP_VERSION"),
            (Rows{{"1", "0", "1", "0"}}));
}

TEST_F(SystemDatabaseTest, StoredVersionNewerThanTheBuildIsKept) {
  ASSERT_TRUE(Make()->FOpenBDOvisto());
  Execute(DefaultFile(), "UPDATE APP_VERSION SET V_MAYOR = 2, V_MENOR = 5;");
  TakeRecords();
  ASSERT_TRUE(Make()->FOpenBDOvisto());
  EXPECT_EQ(Query(DefaultFile(), "SELECT * FROM APP_VERSION"), (Rows{{"2", "5", "1", "0"}}));
  const auto records = TakeRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, 1);
  EXPECT_EQ(records[0].text,
            "La versión de la base de datos de sistema (2.5.1.0) es posterior a la de este "
            "programa (1.0.1.0); se conserva sin cambios");
}

// Opens that fail for a reason other than a missing file: no creation, one clear record.
TEST_F(SystemDatabaseTest, OpenFailuresAreReportedWithTheirCauseAndCreateNothing) {
  struct Case {
    const char* what;
    std::function<void(SystemDatabaseOptions&)> configure;
    const char* causeInRecord;
  };
  // A closed loopback port should surface as a network error and a wrong password as a password
  // error. The record must name that cause without echoing the wrong password.
  const Case cases[] = {
      {"server down",
       [](SystemDatabaseOptions& o) {
         // The form host/port: gives an explicit port, so the attach goes to a port nothing
         // listens on.
         o.serverPrefix = "127.0.0.1/" + std::to_string(ClosedLoopbackPort()) + ":";
       },
       "network request"},
      {"wrong password", [](SystemDatabaseOptions& o) { o.admin.password = "not-the-password"; },
       "password"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto options = Options();
    c.configure(options);
    auto database = Make(options);
    EXPECT_FALSE(database->FOpenBDOvisto());
    EXPECT_FALSE(database->IsConnected());
    EXPECT_FALSE(database->Config().IsOpen());
    EXPECT_FALSE(std::filesystem::exists(defaultFolder_));
    const auto records = TakeRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, 0);
    EXPECT_TRUE(records[0].text.starts_with("TOvistoData::FOpenBDOvisto ")) << records[0].text;
    EXPECT_NE(records[0].text.find(c.causeInRecord), std::string::npos) << records[0].text;
    EXPECT_EQ(records[0].text.find("not-the-password"), std::string::npos);
  }
}

TEST_F(SystemDatabaseTest, UnreadableExistingFileIsNotRecreated) {
  std::filesystem::create_directories(defaultFolder_);
  // The folder is opened to everyone while the file stays owner-readable, so the open fails on an
  // existing file rather than on a missing one.
  std::filesystem::permissions(defaultFolder_, std::filesystem::perms::all);
  { std::ofstream(DefaultFile()) << "not a database"; }
  std::filesystem::permissions(DefaultFile(), std::filesystem::perms::owner_read);  // root only
  auto database = Make();
  EXPECT_FALSE(database->FOpenBDOvisto());
  const auto records = TakeRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(records[0].text.starts_with("TOvistoData::FOpenBDOvisto ")) << records[0].text;
  EXPECT_NE(records[0].text.find("OVISTO.SISTEMA.FDB"), std::string::npos) << records[0].text;
  // The first line still holds the written text, which shows the file was not replaced by a new
  // database.
  std::ifstream in(DefaultFile());
  std::string content;
  std::getline(in, content);
  EXPECT_EQ(content, "not a database");
}

TEST_F(SystemDatabaseTest, FolderThatCannotBeMadeIsReportedOnceAndNothingIsCreated) {
  const auto blocker = std::filesystem::path(folder_.Path()) / "a-file";
  { std::ofstream(blocker) << "x"; }
  // The ini file names a folder under a regular file, so making it fails with Not a directory. The
  // records match first start up to the creation attempt, and record 3 names the folder and the
  // system error.
  ini_.WriteString("Sistema", "RutaBDSistema", (blocker / "data").string());
  auto database = Make();
  EXPECT_FALSE(database->FOpenBDOvisto());
  const auto texts = TextsOf(TakeRecords());
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[2], "Intentando crearla");
  EXPECT_EQ(texts[3], "TOvistoData::FCreaBDOvisto No se pudo usar la carpeta " + blocker.string() +
                          ": Not a directory");
}

TEST_F(SystemDatabaseTest, ConnectionServesQueriesAndAFailedStartTriesToAttachOnUse) {
  auto database = Make();
  ASSERT_TRUE(database->FOpenBDOvisto());
  // WithConnection passes the open database to the callable and returns its result, here the count
  // of PERFIL rows, which is the one seeded profile.
  const auto count = database->WithConnection([](fb::Database& db) {
    fb::Transaction transaction(db, {.readOnly = true});
    fb::Statement select(transaction, "SELECT COUNT(*) FROM PERFIL");
    select.Execute();
    select.Fetch();
    return select[0].AsInt64();
  });
  EXPECT_EQ(count, 1);

  // A start whose open failed tries to attach again on use, and says why it cannot.
  auto options = Options();
  options.admin.password = "not-the-password";
  auto failed = Make(options);
  ASSERT_FALSE(failed->FOpenBDOvisto());
  // Attaching again with the same wrong password fails, and the error reaches the caller as
  // fb::DbError instead of a default value.
  EXPECT_THROW(failed->WithConnection([](fb::Database&) { return 0; }), fb::DbError);
}

}  // namespace
}  // namespace ovisto::testing
