// The console's data module on a data root of its own: version values, the system database
// (opened, never created), the configuration, the log writer and the installed service.
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "console/DataModule.h"
#include "shared/log/LogFile.h"
#include "shared/log/LogRecord.h"
#include "tests/console/ConsoleTestSupport.h"
#include "tests/support/LogReader.h"
#include "tests/support/TempDbFolder.h"
#include "tests/support/TestDatabase.h"

namespace ovisto::console {
namespace {

using testing::FakeService;

// The whole record the log reader returns for the missing-database message, with level field 0 and
// user and origin both "Sistema". Tests compare records against it character for character, so a
// change to the message text or to the record layout must be made here too.
constexpr const char* kMissing =
    "0|Sistema|Sistema|La base de datos de Ovisto aún no existe. Inicie el servicio Ovisto por "
    "primera vez para crearla";

// Reads the file as raw bytes. If the file cannot be opened, the stream fails and the result is an
// empty string.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class ConsoleDataTest : public ::testing::Test {
 protected:
  // A data module whose ini file names `databaseFolder` (none: the default folder).
  std::unique_ptr<TOvistoData> Make(
      const std::string& databaseFolder = "",
      fb::ConnectionSettings admin = ovisto::testing::LocalServerSettings()) {
    // The ini file is written only when a folder is given. Without one the module falls back to
    // its default folder, which the missing-database test expects to be Root()/data.
    if (!databaseFolder.empty()) {
      std::filesystem::create_directories(folders_.Root());
      std::ofstream(folders_.Root() / "OVST.ini")
          << "[Sistema]\nRutaBDSistema=" << databaseFolder << "\n";
    }
    auto service = std::make_unique<FakeService>();
    // `service_` keeps a plain pointer to the fake service, while ownership moves through the
    // options into the module. The pointer is therefore valid only while the module returned here
    // is alive.
    service_ = service.get();
    TOvistoData::Options options;
    // The module holds a pointer to the fixture's paths, so `folders_` must outlive every module
    // made here. Keeping it as a fixture member ensures this.
    options.paths = &folders_.Paths();
    options.serviceController = std::move(service);
    options.admin = std::move(admin);
    return std::make_unique<TOvistoData>(std::move(options));
  }
  std::vector<std::string> Records() {
    // Each record comes back as "level|user|origin|text". That is the form every expectation in
    // these tests is written against.
    return ovisto::testing::ReadLogRecords(folders_.Root() / "Log/OVST.log");
  }
  // A system database with only what the console reads: CONFIG.
  std::string MakeSystemDatabase(const std::string& configRows = "") {
    // The caller's rows are joined right after the CREATE TABLE statement and run in the same
    // script. The function returns the folder rather than the file, because that is what Make
    // writes as RutaBDSistema.
    ovisto::testing::CreateTestDatabase(
        dbFolder_, "OVISTO.SISTEMA.FDB",
        "CREATE TABLE CONFIG (SECTION VARCHAR(150) NOT NULL, OPTIONNAME VARCHAR(150) NOT NULL, "
        "OPTIONVALUE VARCHAR(500));\n" +
            configRows);
    return dbFolder_.Path();
  }

  testing::TestFolders folders_;
  ovisto::testing::TempDbFolder dbFolder_;
  FakeService* service_ = nullptr;
};

TEST_F(ConsoleDataTest, VersionValuesComeFromTheConsolesOwnBlock) {
  // The three version values are fixed expectations. Opening an existing system database must
  // write nothing to the log.
  const auto data = Make(MakeSystemDatabase());
  EXPECT_EQ(data->productVersion.ToString(), "3.0.0.4");
  EXPECT_EQ(data->systemDatabaseVersion.ToString(), "1.0.1.0");
  EXPECT_EQ(data->minimumErpDatabaseVersion.ToString(), "9.0.6.0");
  EXPECT_TRUE(Records().empty()) << "no record on success";
}

TEST_F(ConsoleDataTest, AMissingSystemDatabaseIsLoggedNeverCreatedAndNamedInTheIni) {
  const auto data = Make();
  EXPECT_FALSE(data->BDOvistoSIS().IsConnected());
  const auto database = folders_.Root() / "data" / "OVISTO.SISTEMA.FDB";
  // With no ini file, the module builds the name as the local server address plus the default
  // path. It then writes that default folder back into the ini.
  EXPECT_EQ(data->SystemDatabaseName(), "127.0.0.1:" + database.string());
  EXPECT_FALSE(std::filesystem::exists(database)) << "the console never creates it";
  EXPECT_EQ(data->Ini().ReadString("Sistema", "RutaBDSistema", ""),
            (folders_.Root() / "data").string());
  const auto records = Records();
  // Three records are expected: the missing-database text, the attach failure, and then the same
  // missing-database text again for the input/output error.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0], kMissing);
  EXPECT_TRUE(records[1].starts_with("0|Sistema|Sistema|attach")) << records[1];
  EXPECT_EQ(records[2], kMissing) << "an input/output error repeats the first text";

  // The next try finds the database once the service has made it.
  data->Ini().WriteString("Sistema", "RutaBDSistema", MakeSystemDatabase());
  EXPECT_TRUE(data->FOpenBDOvisto());
  EXPECT_TRUE(data->BDOvistoSIS().IsConnected());
}

TEST_F(ConsoleDataTest, AnotherDatabaseErrorNamesTheMethod) {
  fb::ConnectionSettings wrong = ovisto::testing::LocalServerSettings();
  wrong.password = "not-the-password";
  // The database exists here, but the administrator password is wrong. Attaching fails with an
  // error that is not the missing-file kind.
  const auto data = Make(MakeSystemDatabase(), wrong);
  EXPECT_FALSE(data->BDOvistoSIS().IsConnected());
  const auto records = Records();
  ASSERT_EQ(records.size(), 3u);
  // The missing-database text still comes first. Only the third record carries the method name for
  // this other kind of error.
  EXPECT_EQ(records[0], kMissing);
  EXPECT_TRUE(records[2].starts_with("0|Sistema|Sistema|TOvistoData::FOpenBDOvisto "))
      << records[2];
  // The wrong password must appear nowhere in the raw log file, not even inside the error text.
  EXPECT_EQ(ReadAll(folders_.Root() / "Log/OVST.log").find("not-the-password"), std::string::npos);
}

TEST_F(ConsoleDataTest, WriteLogFillsFixedRecordsAndGatesDebugOnTheConfiguration) {
  const auto data =
      Make(MakeSystemDatabase("INSERT INTO CONFIG VALUES ('Server', 'Debug', 'TRUE');\n"
                              "INSERT INTO CONFIG VALUES ('Server', 'Puerto', '8123');\n"));
  // This Debug record is written before OpenConfig has read Debug=TRUE, so it is dropped. That is
  // why four calls leave only three records.
  data->WriteLog(LogLevel::Debug, "Sistema", "-", "antes de abrir la configuración");
  // User, origin and text are trimmed, and each comma in the text becomes a space. For example, "
  // uno, dos, tres  " ends up as "uno  dos  tres", with two spaces where each ", " was.
  data->WriteLog(LogLevel::Information, "  Sistema ", " - ", "  uno, dos, tres  ");
  // The 600-character text is cut to fit a fixed record: 498 - 21 - 15 = 462 'x' characters
  // remain.
  data->WriteLog(LogLevel::Warning, "Sistema", "-", std::string(600, 'x'));
  data->OpenConfig();
  EXPECT_EQ(ReadServerPuerto(data->OvistoConfig()), 8123);
  data->WriteLog(LogLevel::Debug, "Sistema", "-", "con depuración");

  const std::string content = ReadAll(data->LogFilePath());
  // Every record is exactly kLogRecordSize bytes long. The checks place the date's first '/' at
  // offset 2 and CRLF at offsets 498–499 of each record.
  ASSERT_EQ(content.size(), 3 * kLogRecordSize);
  for (std::size_t at = 0; at < content.size(); at += kLogRecordSize) {
    EXPECT_EQ(content.substr(at + 2, 1), "/");
    EXPECT_EQ(content.substr(at + 498, 2), "\r\n");
  }
  const auto records = Records();
  // The levels are written as numbers: Information is 2, Warning is 1 and Debug is 5.
  EXPECT_EQ(records[0], "2|Sistema|-|uno  dos  tres");
  EXPECT_EQ(records[1], "1|Sistema|-|" + std::string(498 - 21 - 15, 'x'));
  EXPECT_EQ(records[2], "5|Sistema|-|con depuración");
}

TEST_F(ConsoleDataTest, RecordsOfBothProgramsInterleaveWithoutMixing) {
  const auto data = Make();
  // Make already logged the missing-database records. Only the growth from this size onward is
  // counted.
  const auto before = std::filesystem::file_size(data->LogFilePath());
  constexpr int kPerWriter = 400;
  // A child process writes with its own LogFile on the same file while two threads of this process
  // write through the module. This checks that records from two processes and from two threads
  // never split into each other.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The service's writer, in another process.
    LogFile service(data->LogFolder(), data->LogFileName(), data->UpperProductWord());
    for (int i = 0; i < kPerWriter; ++i)
      service.WriteLog(LogLevel::Information, "Sistema", "-", "servicio " + std::to_string(i));
    ::_exit(0);
  }
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerWriter / 2; ++i)
        data->WriteLog(LogLevel::Information, "Sistema", "-",
                       "consola " + std::to_string(t) + " " + std::to_string(i));
    });
  }
  for (auto& thread : threads) thread.join();
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);

  // The growth must be exactly 800 whole records: 400 from the service and 400 from the console.
  EXPECT_EQ(std::filesystem::file_size(data->LogFilePath()) - before,
            2u * kPerWriter * kLogRecordSize);
  int service = 0;
  int console = 0;
  for (const std::string& record : Records()) {
    if (record.starts_with("2|Sistema|-|servicio "))
      ++service;
    else if (record.starts_with("2|Sistema|-|consola "))
      ++console;
    else if (!record.starts_with("0|"))
      ADD_FAILURE() << "mixed record: " << record;
  }
  EXPECT_EQ(service, kPerWriter);
  EXPECT_EQ(console, kPerWriter);
}

TEST_F(ConsoleDataTest, TheServiceVersionComesFromItsProgramFile) {
  const auto data = Make();
  struct Case {
    std::string path;
    std::string version;
  };
  // Each case sets the program path on the fake service. Surrounding quotes are removed before the
  // file is read. An empty path, a missing file, or a file without a version block all give an
  // empty version.
  const Case cases[] = {
      {OVISTOSVC_PATH, "3.0.0.4"},
      {std::string("\"") + OVISTOSVC_PATH + "\"", "3.0.0.4"},  // quotes are dropped
      {"", ""},
      {"/nonexistent/OvistoSVC", ""},
      {"/bin/sh", ""},  // a program without a version block
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    service_->SetProgramPath(c.path);
    EXPECT_EQ(data->GetServiceVersion(), c.version);
  }
  service_->Set(svcmgr::ServiceState::StopPending);
  // GetServiceStatus returns the fake's state as a number, and StopPending is expected to be 3.
  EXPECT_EQ(data->GetServiceStatus(), 3);
}

TEST(ErpConnectionStringTest, LocalAddressesUseThePathAlone) {
  struct Case {
    const char* ip;
    const char* expected;
  };
  const Case cases[] = {
      {"127.0.0.1", "/srv/erp.fdb"},
      {"0.0.0.0", "/srv/erp.fdb"},
      {"", "/srv/erp.fdb"},  // an empty address is the local server, as the service reads it
      {"10.0.0.5", "10.0.0.5:/srv/erp.fdb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ip);
    EXPECT_EQ(TOvistoData::ErpConnectionString(c.ip, "/srv/erp.fdb"), c.expected);
  }
}

}  // namespace
}  // namespace ovisto::console
