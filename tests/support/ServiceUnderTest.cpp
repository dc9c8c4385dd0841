/*
 * Sets up the service for end-to-end tests: two test data methods, an ERP script, and an Impl that
 * owns every part of the running service. Impl's members are built in declaration order. The
 * folder is made before the system and ERP databases that live in it. The attachment pool is made
 * before the frame that points to it, and the frame before the session methods that read its
 * minimum version. The server is started last and stopped first. ServiceUnderTest only forwards to
 * Impl.
 */
#include "tests/support/ServiceUnderTest.h"

#include <filesystem>
#include <optional>

#include "platform/dsrest/Server.h"
#include "platform/fb/AttachmentPool.h"
#include "platform/fb/Database.h"
#include "platform/fb/Statement.h"
#include "platform/fb/Transaction.h"
#include "platform/rtl/IniFile.h"
#include "service/frame/DataMethodFrame.h"
#include "service/host/ServerMethods.h"
#include "service/host/SessionStoreValues.h"
#include "service/session/SessionMethods.h"
#include "shared/security/PasswordHash.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/PasswordScramble.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSystemDb.h"

namespace ovisto::testing {

// CT and PG are integer keys with defaults 0 and 1. The frame pages and counts the rows of this
// statement.
const DataMethod kGetArticulosPrueba =
    DataMethod("GetArticulosPrueba")
        .Keys({IntegerKey("CT", 0), IntegerKey("PG", 1)})
        .Statement({Line("SELECT "), Line("ID, NOMBRE, PRECIO, CANTIDAD, FECHA "),
                    Line("FROM ARTICULOS "), Line("ORDER BY ID")})
        .Paged()
        .Counted()
        .Rows({AsInteger("id", "ID"), AsString("nombre", "NOMBRE"), AsFloat("precio", "PRECIO"),
               AsInteger("cantidad", "CANTIDAD"), AsDateText("fecha", "FECHA")})
        .SuccessLog("GetArticulosPrueba ", Opt("CT"));

// Both `:N` placeholders take the same bound value. With the rows 1..5, N=3 gives 3*3 = 9 pairs, N
// of 5 or more gives 25, and N of 0 or less gives 0.
const DataMethod kGetParesPrueba =
    DataMethod("GetParesPrueba")
        .Keys({IntegerKey("N", 0)})
        .Statement({Line("SELECT COUNT(*) AS PARES "), Line("FROM ARTICULOS A, ARTICULOS B "),
                    Line("WHERE A.ID <= :N AND B.ID <= :N").Bind("N", IntegerOf("N"))})
        .Rows({AsInteger("pares", "PARES")})
        .SuccessLog("GetParesPrueba ", Opt("N"));

namespace {

constexpr std::string_view kErpScript = R"sql(
CREATE TABLE APP_VERSION (V_MAYOR INTEGER, V_MENOR INTEGER, V_RELEASE INTEGER, V_COMPILACION INTEGER);
CREATE TABLE ARTICULOS (
  ID INTEGER NOT NULL PRIMARY KEY,
  NOMBRE VARCHAR(40),
  PRECIO DOUBLE PRECISION,
  CANTIDAD INTEGER,
  FECHA TIMESTAMP);
COMMIT;
INSERT INTO APP_VERSION VALUES (9, 0, 6, 0);
INSERT INTO ARTICULOS VALUES (1, 'Piña', 2.5, 3, '2024-03-05 17:04:09');
INSERT INTO ARTICULOS VALUES (2, 'Doce', 12, -4, '2024-12-25 00:00:00');
INSERT INTO ARTICULOS VALUES (3, NULL, NULL, NULL, NULL);
INSERT INTO ARTICULOS VALUES (4, 'Suma', 0.1e0 + 0.2e0, 2147483647, '1999-01-31 23:59:59');
INSERT INTO ARTICULOS VALUES (5, 'Grande', 1e20, 0, '2000-02-29 12:00:00');
COMMIT;
)sql";
// This is the number of rows the script inserts. CreateErpDatabase adds filler rows only above it.
constexpr int kFixedRows = 5;

// The test server's login, with the limits' connect time-out when there are limits.
fb::ConnectionSettings ErpSettings(const ServiceLimits* limits) {
  fb::ConnectionSettings settings = LocalServerSettings();
  // Without limits, the connect time-out of LocalServerSettings stays as it is.
  if (limits != nullptr) settings.connectTimeout = limits->erpConnectTimeout;
  return settings;
}

}  // namespace

// The filler rows go in one transaction committed at the end, and each row's ID is also its
// CANTIDAD. For example, rows=8 adds IDs 6, 7 and 8. A `rows` value of 5 or less adds nothing, so
// the table never has fewer than five rows.
std::string CreateErpDatabase(const TempDbFolder& folder, int rows) {
  const std::string path = CreateTestDatabase(folder, "erp.fdb", kErpScript);
  auto database = fb::Database::Attach(path, LocalServerSettings());
  fb::Transaction transaction(database);
  fb::Statement insert(
      transaction,
      "INSERT INTO ARTICULOS VALUES (:ID, 'Relleno', 1.5, :ID, '2024-01-01 00:00:00')");
  for (int id = kFixedRows + 1; id <= rows; ++id) {
    insert.SetInt32("ID", id);
    insert.Execute();
  }
  transaction.Commit();
  return path;
}

struct ServiceUnderTest::Impl {
  Impl(int erpRows, std::size_t serverThreads, LogWriter& logSink, const ServiceLimits* limits)
      : log(logSink),
        system(folder),
        erp(CreateErpDatabase(folder, erpRows)),
        ini(std::filesystem::path(folder.Path()) / "OVST.ini"),
        attachments(limits != nullptr ? ErpPoolSettings(*limits) : fb::AttachmentPoolSettings{}),
        frame{log, [] { return std::string("9.0.6.0"); },
              std::filesystem::path(folder.Path()) / "sql", ErpSettings(limits), &attachments},
        sessionMethods(SessionMethodsContext{log, system.Access(), ini, TVersion(3, 0, 0, 4),
                                             frame.minVersion, ErpSettings(limits),
                                             SessionMethodsSettings{}}) {
    // This keeps what follows the first ':' of the connection string, the file path of
    // "host:/path". Without a ':', find returns npos, npos+1 wraps to 0, and the whole string is
    // kept.
    const std::string erpFile = erp.substr(erp.find(':') + 1);
    system.AddUserWithConnection("E2E", "Pruebas", kTestLogin, kTestPassword, kTestConnectionId,
                                 erpFile);

    // Each test method is registered next to the real methods with one text parameter and a JSON
    // return. The handler captures `this` to reach the frame, which is one reason the server must
    // stop before Impl's members go.
    dsrest::MethodRegistry registry = OvistoServerMethodRegistry(sessionMethods, frame);
    for (const DataMethod* method : {&kGetArticulosPrueba, &kGetParesPrueba}) {
      registry.Add({method->name, {dsrest::ParamKind::Text}, dsrest::ReturnKind::Json},
                   [this, method](dsrest::CallContext& call) -> dsrest::MethodResult {
                     const SessionStoreValues session(call.Session());
                     return RunDataMethod(*method, session, call.Text(0), frame);
                   });
    }

    dsrest::ServerSettings settings = LoopbackServerSettings(serverThreads);
    // With limits, the service's settings override the loopback defaults chosen just above.
    if (limits != nullptr) ApplyServiceLimits(*limits, settings);
    server = std::make_unique<dsrest::Server>(
        std::move(settings), std::move(registry),
        [](dsrest::Session&) { return std::make_unique<TOvistoServerMethods>(); });
    server->Start();
  }
  ~Impl() {
    // Stopping in the destructor's body, before any member is destroyed, keeps running handlers
    // from touching the frame or the session methods during teardown.
    if (server) server->Stop();
  }

  LogWriter& log;
  TempDbFolder folder;
  TestSystemDb system;
  std::string erp;
  rtl::IniFile ini;
  fb::AttachmentPool attachments;  // closed before the folder of the databases goes
  FrameServices frame;
  TSessionMethods sessionMethods;
  std::unique_ptr<dsrest::Server> server;
};

ServiceUnderTest::ServiceUnderTest(int erpRows, std::size_t serverThreads, LogWriter& log,
                                   const ServiceLimits* limits)
    : impl_(std::make_unique<Impl>(erpRows, serverThreads, log, limits)) {}

void ServiceUnderTest::ExecuteOnSystemDb(const std::string& script) {
  impl_->system.Execute(script);
}

std::string ServiceUnderTest::SystemDatabaseFolder() const {
  return impl_->folder.File("data");
}

dsrest::Server& ServiceUnderTest::Server() {
  return *impl_->server;
}

// The destructor is defined here, where Impl is complete, because std::unique_ptr needs the full
// type to delete it.
ServiceUnderTest::~ServiceUnderTest() = default;

std::uint16_t ServiceUnderTest::Port() const {
  return impl_->server->Port();
}

const std::string& ServiceUnderTest::ErpDatabase() const {
  return impl_->erp;
}

// The scramble settings are default-constructed, the same as the SessionMethodsSettings{} given to
// the service's session methods. ordered_json keeps LOGIN before PASSWORD in the dump.
std::string ServiceUnderTest::LoginRequest() {
  const nlohmann::ordered_json request = {
      {"LOGIN", kTestLogin},
      {"PASSWORD", Scramble(kTestPassword, SessionMethodsSettings{}.scramble)}};
  return request.dump();
}

}  // namespace ovisto::testing
