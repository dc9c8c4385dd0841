#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/dsrest/Session.h"
#include "platform/fb/Database.h"
#include "platform/fb/Script.h"
#include "platform/fb/Transaction.h"
#include "platform/rtl/IniFile.h"
#include "service/session/SessionMethods.h"
#include "service/systemdb/SystemDatabase.h"
#include "shared/business/User.h"
#include "shared/security/PasswordHash.h"
#include "tests/support/PasswordScramble.h"
#include "tests/support/RecordingLog.h"
#include "tests/support/TempDbFolder.h"
#include "tests/support/TestDatabase.h"

namespace ovisto::testing {
namespace {

using Json = nlohmann::ordered_json;

// What an older program left: plain passwords in an 8-character column, logins that differ only
// in case, schema 1.0.0.0. Profiles tell the rows apart in the login's answer.
constexpr const char* kOlderDatabase = R"(
DROP INDEX UK_USUARIO_LOGIN_UPPER;
DELETE FROM USUARIO;
ALTER TABLE USUARIO DROP PASS;
ALTER TABLE USUARIO ADD PASS VARCHAR(8) NOT NULL;
UPDATE APP_VERSION SET V_MAYOR = 1, V_MENOR = 0, V_RELEASE = 0, V_COMPILACION = 0;
INSERT INTO PERFIL (PERFIL_, NOMBRE) VALUES ('CAJA', 'Caja');
INSERT INTO USUARIO (USUARIO_, LOGIN, PASS, PERFIL_) VALUES ('ANA1', 'ana', 'pw-ana1', 'GERENTE');
INSERT INTO USUARIO (USUARIO_, LOGIN, PASS, PERFIL_) VALUES ('ANA2', 'ANA', 'pw-ana2', 'CAJA');
INSERT INTO USUARIO (USUARIO_, LOGIN, PASS, PERFIL_) VALUES ('MISMA1', 'misma', 'pw-misma', 'GERENTE');
INSERT INTO USUARIO (USUARIO_, LOGIN, PASS, PERFIL_) VALUES ('MISMA2', 'MISMA', 'pw-misma', 'CAJA');
COMMIT;
)";

struct UpgradedDatabase {
  TempDbFolder folder;
  rtl::IniFile ini{std::filesystem::path(folder.Path()) / "OVST.ini"};
  RecordingLog upgradeLog;
  std::unique_ptr<SystemDatabase> database;
};

// The login as the service runs it, on a system database that the service's own upgrade brought
// from kOlderDatabase to this build (made once per program: creating databases is slow).
class PasswordCheckTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    shared_ = new UpgradedDatabase();
    SystemDatabaseOptions options;
    options.defaultFolder = std::filesystem::path(shared_->folder.Path()) / "data";
    options.serverPrefix = std::string(kLocalServerHost) + ":";
    options.admin = LocalServerSettings();
    options.buildVersion = TVersion(1, 0, 1, 0);
    options.log = &shared_->upgradeLog;
    {
      SystemDatabase older(shared_->ini, options);
      if (!older.FOpenBDOvisto()) return;
      older.WithConnection([](fb::Database& database) { fb::RunScript(database, kOlderDatabase); });
    }
    shared_->database = std::make_unique<SystemDatabase>(shared_->ini, options);
    if (!shared_->database->FOpenBDOvisto()) shared_->database.reset();
  }

  static void TearDownTestSuite() {
    delete shared_;
    shared_ = nullptr;
  }

  void SetUp() override {
    ASSERT_NE(shared_->database, nullptr) << "the upgraded system database could not be made";
    SystemDatabase& database = *shared_->database;
    methods_ = std::make_unique<TSessionMethods>(SessionMethodsContext{
        log_,
        [&database](const std::function<void(fb::Database&)>& use) {
          database.WithConnection(use);
        },
        shared_->ini, TVersion(3, 0, 0, 4), [] { return std::string("9.0.6.0"); },
        LocalServerSettings(), SessionMethodsSettings{}});
  }

  // LoginJSON in a new session; `password` as the client holds it (8-bit text), none to send no
  // "PASSWORD".
  Json Login(const std::string& login, const std::optional<std::string>& password) {
    Json request = {{"LOGIN", login}};
    if (password) request["PASSWORD"] = Scramble(*password, SessionMethodsSettings{}.scramble);
    dsrest::Session session("S-password", nullptr);
    return methods_->LoginJSON(session, request.dump());
  }

  static void Execute(const std::string& script) {
    shared_->database->WithConnection(
        [&](fb::Database& database) { fb::RunScript(database, script); });
  }

  static std::string StoredPass(const std::string& usuario) {
    const auto rows = QueryRows(shared_->database->DatabaseName(),
                                "SELECT PASS FROM USUARIO WHERE USUARIO_ = " + SqlLiteral(usuario));
    return rows.at(0).at(0);
  }

  // Writes a user through the user object, as the console does, and commits.
  static void WriteUser(const std::function<void(TUsuario&, fb::Transaction&)>& write) {
    shared_->database->WithConnection([&](fb::Database& database) {
      fb::Transaction transaction(database);
      TUsuario user;
      write(user, transaction);
      transaction.Commit();
    });
  }

  // No record of this test holds one of the passwords.
  void ExpectNoPasswordLogged(const std::vector<std::string>& passwords) {
    for (const LogRecord& record : log_.Records()) {
      for (const std::string& password : passwords) {
        EXPECT_EQ(record.text.find(password), std::string::npos) << record.text;
      }
    }
  }

  inline static UpgradedDatabase* shared_ = nullptr;
  RecordingLog log_;
  std::unique_ptr<TSessionMethods> methods_;
};

struct Attempt {
  const char* what;
  std::string login;
  std::optional<std::string> password;
  std::string error;   // empty: the login succeeds
  std::string perfil;  // with success: the profile of the row that logged on
};

void ExpectAnswer(const Json& answer, const Attempt& attempt) {
  if (attempt.error.empty()) {
    EXPECT_FALSE(answer.contains("ERROR")) << answer.dump();
    EXPECT_EQ(answer.value("PERFIL", ""), attempt.perfil) << answer.dump();
  } else {
    EXPECT_EQ(answer.value("ERROR", ""), attempt.error) << answer.dump();
    EXPECT_FALSE(answer.contains("SESSIONID")) << answer.dump();
  }
}

// The upgrade keeps both users of a login that differs only in case: the exact login picks its
// row, any other spelling the one row the password opens.
TEST_F(PasswordCheckTest, LoginsDifferingOnlyInCaseLogOnByTheExactLoginElseByThePassword) {
  const std::vector<Attempt> attempts = {
      {"exact lower-case login", "ana", "pw-ana1", "", "GERENTE"},
      {"exact upper-case login", "ANA", "pw-ana2", "", "CAJA"},
      {"other case, first user's password", "Ana", "pw-ana1", "", "GERENTE"},
      {"other case, second user's password", "aNA", "pw-ana2", "", "CAJA"},
      {"exact login, the other user's password", "ana", "pw-ana2", "Contraseña incorrecta", ""},
      {"other case, nobody's password", "Ana", "pw-tres", "Contraseña incorrecta", ""},
      {"other case, no password", "Ana", std::nullopt, "Contraseña incorrecta", ""},
      {"same password, exact login", "MISMA", "pw-misma", "", "CAJA"},
      {"same password, other case", "Misma", "pw-misma", "Error haciendo login. Revise el log.",
       ""},
  };
  for (const Attempt& attempt : attempts) {
    SCOPED_TRACE(attempt.what);
    ExpectAnswer(Login(attempt.login, attempt.password), attempt);
    EXPECT_TRUE(log_.Has(1, "El login " + attempt.login + " coincide con varios usuarios"));
  }
  EXPECT_TRUE(log_.Has(1,
                       "El login Ana coincide con varios usuarios sin distinguir mayúsculas: "
                       "ana (usuario ANA1), ANA (usuario ANA2)"));
  EXPECT_TRUE(log_.Has(0, "El login Misma no distingue a un solo usuario"));
  ExpectNoPasswordLogged({"pw-ana1", "pw-ana2", "pw-tres", "pw-misma"});
}

// A password still stored in the clear (the upgrade could not hash it, or an older program
// wrote it) opens the login once and is then stored as its hash.
TEST_F(PasswordCheckTest, APlainTextPasswordLogsOnOnceAndIsThenStoredHashed) {
  Execute(
      "INSERT INTO USUARIO (USUARIO_, LOGIN, PASS, PERFIL_) VALUES ('VIEJO', 'viejo', 'antigua', "
      "'GERENTE');\n"
      "INSERT INTO USUARIO (USUARIO_, LOGIN, PASS, PERFIL_) VALUES ('VIEJA', 'vieja', 'añeja', "
      "'CAJA');\n");
  struct Case {
    Attempt attempt;
    const char* usuario;
    const char* plain;  // the row's password
    bool hashedAfter;   // whether the row holds a hash after the attempt
  };
  const std::vector<Case> cases = {
      {{"wrong password", "viejo", "Antigua", "Contraseña incorrecta", ""},
       "VIEJO",
       "antigua",
       false},
      {{"longer password", "viejo", "antigua1", "Contraseña incorrecta", ""},
       "VIEJO",
       "antigua",
       false},
      {{"no password", "viejo", std::nullopt, "Contraseña incorrecta", ""},
       "VIEJO",
       "antigua",
       false},
      {{"right password", "VIEJO", "antigua", "", "GERENTE"}, "VIEJO", "antigua", true},
      {{"right password, now against the hash", "viejo", "antigua", "", "GERENTE"},
       "VIEJO",
       "antigua",
       true},
      {{"wrong password against the hash", "viejo", "Antigua", "Contraseña incorrecta", ""},
       "VIEJO",
       "antigua",
       true},
      {{"non-ASCII, sent as 8-bit text", "vieja",
        "a\xF1"
        "eja",
        "", "CAJA"},
       "VIEJA",
       "añeja",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attempt.what);
    const std::string before = StoredPass(c.usuario);
    ExpectAnswer(Login(c.attempt.login, c.attempt.password), c.attempt);
    const std::string after = StoredPass(c.usuario);
    if (!c.hashedAfter) {
      EXPECT_EQ(after, c.plain);
    } else {
      EXPECT_TRUE(IsPasswordHash(after)) << after;
      EXPECT_TRUE(VerifyPassword(c.plain, after));
      // Hashed once: a later login leaves the hash as it is.
      if (IsPasswordHash(before)) {
        EXPECT_EQ(after, before);
      }
    }
  }
  EXPECT_FALSE(log_.Has(0, "No se ha podido guardar"));
  ExpectNoPasswordLogged({"antigua", "añeja", "Antigua"});
}

TEST_F(PasswordCheckTest, AFailedReStoreIsLoggedAndTheLoginStands) {
  Execute(R"(
    CREATE EXCEPTION E_FILA_BLOQUEADA 'fila bloqueada';
    SET TERM ^ ;
    CREATE TRIGGER USUARIO_BLOQUEADO FOR USUARIO BEFORE UPDATE AS
    BEGIN
      IF (OLD.USUARIO_ = 'BLOQ') THEN EXCEPTION E_FILA_BLOQUEADA;
    END^
    SET TERM ; ^
    INSERT INTO USUARIO (USUARIO_, LOGIN, PASS, PERFIL_) VALUES ('BLOQ', 'bloq', 'clave', 'CAJA');
  )");
  ExpectAnswer(Login("bloq", "clave"), {"login", "bloq", "clave", "", "CAJA"});
  EXPECT_TRUE(log_.Has(0, "No se ha podido guardar el hash de la contraseña del usuario BLOQ: "));
  EXPECT_TRUE(log_.Has(3, "Login correcto"));
  EXPECT_EQ(StoredPass("BLOQ"), "clave");
  ExpectNoPasswordLogged({"clave"});
}

// The console creates and edits users through the user object: each of them can log on.
TEST_F(PasswordCheckTest, UsersWrittenThroughTheUserObjectLogOn) {
  struct Case {
    const char* what;
    const char* code;
    const char* login;
    std::string password;  // UTF-8, as the user object is given it
    std::string sent;      // the same as the client sends it (8-bit text)
  };
  const std::vector<Case> cases = {
      {"ASCII password", "T1", "tomas", "clave1", "clave1"},
      {"non-ASCII password", "T2", "ines", "contraseña",
       "contrase\xF1"
       "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteUser([&](TUsuario& user, fb::Transaction& transaction) {
      user.SetCodigo(c.code);
      user.SetLogin(c.login);
      user.SetPass(c.password);
      user.GetPerfil().SetCodigo("GERENTE");
      ASSERT_EQ(user.Insert(transaction), 1);
    });
    EXPECT_TRUE(IsPasswordHash(StoredPass(c.code)));
    ExpectAnswer(Login(c.login, c.sent), {"inserted", c.login, c.sent, "", "GERENTE"});

    // A new password replaces the old one.
    WriteUser([&](TUsuario& user, fb::Transaction& transaction) {
      user.SetCodigo(c.code);
      ASSERT_EQ(user.Load(transaction), 1);
      user.SetPass("nueva");
      ASSERT_EQ(user.Update(transaction), 1);
    });
    ExpectAnswer(Login(c.login, c.sent),
                 {"old password", c.login, c.sent, "Contraseña incorrecta", ""});
    ExpectAnswer(Login(c.login, "nueva"), {"new password", c.login, "nueva", "", "GERENTE"});

    // Written back without touching the password: its hash stays.
    WriteUser([&](TUsuario& user, fb::Transaction& transaction) {
      user.SetCodigo(c.code);
      ASSERT_EQ(user.Load(transaction), 1);
      user.SetEmail("otra@x.es");
      ASSERT_EQ(user.Update(transaction), 1);
    });
    ExpectAnswer(Login(c.login, "nueva"), {"written back", c.login, "nueva", "", "GERENTE"});
  }
  ExpectNoPasswordLogged({"clave1", "contraseña", "nueva"});
}

}  // namespace
}  // namespace ovisto::testing
