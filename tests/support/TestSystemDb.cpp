/*
 * Builds a system database with the service's own SystemDatabase class, its ini file and data
 * folder inside a test's temporary folder, and lets tests use its connections. Impl declares the
 * log writer before the ini file and the database, so both exist before SystemDatabase is
 * constructed with them. The constructor opens the database or throws. Access and Execute both run
 * their work inside WithConnection, and AddUserWithConnection builds one script of inserts for
 * Execute.
 */
#include "tests/support/TestSystemDb.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "platform/fb/Database.h"
#include "platform/fb/Script.h"
#include "platform/rtl/IniFile.h"
#include "service/systemdb/SystemDatabase.h"
#include "shared/security/PasswordHash.h"
#include "tests/support/TestDatabase.h"

namespace ovisto::testing {

namespace {

// Shows the system database's error records on stderr, where a failing test prints them.
class ErrorsToStderr : public LogWriter {
 public:
  void WriteLog(LogLevel level, std::string_view, std::string_view,
                std::string_view text) noexcept override {
    // Records below Error are dropped.
    if (level == LogLevel::Error) {
      // The text is a string_view that need not end in a null byte, so its length is passed with
      // %.*s.
      std::fprintf(stderr, "system database: %.*s\n", static_cast<int>(text.size()), text.data());
    }
  }
};

}  // namespace

struct TestSystemDb::Impl {
  explicit Impl(const TempDbFolder& folder)
      : ini(std::filesystem::path(folder.Path()) / "system.ini"),
        database(ini, Options(folder, log)) {}

  // Data files go under the temporary folder, and serverPrefix makes database paths go through the
  // local server with the same admin login as the other helpers.
  static SystemDatabaseOptions Options(const TempDbFolder& folder, LogWriter& log) {
    SystemDatabaseOptions options;
    options.defaultFolder = std::filesystem::path(folder.Path()) / "data";
    options.serverPrefix = std::string(kLocalServerHost) + ":";
    options.admin = LocalServerSettings();
    options.buildVersion = TVersion(1, 0, 1, 0);
    options.log = &log;
    return options;
  }

  ErrorsToStderr log;
  rtl::IniFile ini;
  SystemDatabase database;
};

TestSystemDb::TestSystemDb(const TempDbFolder& folder) : impl_(std::make_unique<Impl>(folder)) {
  // Throws rather than leaving an object whose database did not open.
  if (!impl_->database.FOpenBDOvisto())
    throw std::runtime_error("The test system database did not open");
}

TestSystemDb::~TestSystemDb() = default;

std::function<void(const std::function<void(fb::Database&)>&)> TestSystemDb::Access() {
  // The function captures this, so it must not be called once the TestSystemDb is destroyed.
  return [this](const std::function<void(fb::Database&)>& use) {
    impl_->database.WithConnection(use);
  };
}

void TestSystemDb::Execute(const std::string& script) {
  impl_->database.WithConnection([&](fb::Database& database) { fb::RunScript(database, script); });
}

void TestSystemDb::AddUserWithConnection(const std::string& profile, const std::string& profileName,
                                         const std::string& login, const std::string& password,
                                         int connectionId, const std::string& erpFile) {
  // Passed to HashPassword, so PASS holds the hash and never the plain password.
  constexpr int kHashIterations = 1000;
  const std::string id = std::to_string(connectionId);
  // Every text value goes through SqlLiteral, and connectionId goes in as digits. The user id is
  // fixed at U1 for every call, and the closing COMMIT makes the whole script one committed
  // change.
  Execute("INSERT INTO PERFIL (PERFIL_, NOMBRE) VALUES (" + SqlLiteral(profile) + ", " +
          SqlLiteral(profileName) + ");\n" +
          "INSERT INTO USUARIO (USUARIO_, NOMBRE, LOGIN, PASS, PERFIL_) VALUES ('U1', 'Juan', " +
          SqlLiteral(login) + ", " + SqlLiteral(HashPassword(password, kHashIterations)) + ", " +
          SqlLiteral(profile) + ");\n" + "INSERT INTO CONEXION VALUES (" + id + ", 'Tienda', " +
          SqlLiteral(erpFile) + ", '127.0.0.1', 'S');\n" + "INSERT INTO PERF_CONEX VALUES (" +
          SqlLiteral(profile) + ", " + id + ");\n" + "COMMIT;\n");
}

}  // namespace ovisto::testing
