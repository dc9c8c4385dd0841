/*
 * Builds the databases for the whole suite once in SetUpTestSuite and keeps them behind a
 * file-level pointer until TearDownTestSuite frees them. Each test's SetUp reports any setup
 * failure, then Rebuild makes fresh session methods and a registry bound to that test's ini file,
 * log and product version. Call turns request texts into typed arguments according to each
 * method's registered parameter kinds and invokes it in the fixture's session or a given one.
 */
#include "tests/service/session/SessionFixture.h"

#include <map>

#include "shared/security/PasswordHash.h"
#include "tests/support/TestDatabase.h"

namespace ovisto::testing {

namespace {

// folder owns the database files, system is the system database with users, profiles and
// connections, and erp maps a connection id to its ERP connection string.
struct SharedDatabases {
  TempDbFolder folder;
  std::unique_ptr<TestSystemDb> system;
  std::map<int, std::string> erp;
};

// Set in SetUpTestSuite and deleted in TearDownTestSuite. setUpError carries any setup exception
// to every test's SetUp.
SharedDatabases* shared = nullptr;
std::string setUpError;

// The version argument is four comma-separated integers, e.g. "9, 0, 6, 0", inserted as the single
// APP_VERSION row.
std::string ErpScript(const std::string& version) {
  return "CREATE TABLE APP_VERSION (V_MAYOR INTEGER, V_MENOR INTEGER, V_RELEASE INTEGER, V_COMPILACION INTEGER);\n"
         "INSERT INTO APP_VERSION VALUES (" +
         version + ");\n";
}

}  // namespace

void SessionFixture::SetUpTestSuite() {
  // An exception cannot fail a test from here, so its message is kept and each SetUp reports it.
  try {
    MakeSharedDatabases();
  } catch (const std::exception& error) {
    setUpError = error.what();
  }
}

void SessionFixture::SetUp() {
  ASSERT_TRUE(setUpError.empty()) << "The test databases could not be made: " << setUpError;
  // Rebuilding per test binds the methods to this test's own ini_, log_ and productVersion_.
  Rebuild();
}

void SessionFixture::MakeSharedDatabases() {
  setUpError.clear();
  // Allocated before any database is made, so TearDownTestSuite can free whatever was built even
  // if a later step throws.
  shared = new SharedDatabases();
  shared->system = std::make_unique<TestSystemDb>(shared->folder);
  const std::string current =
      CreateTestDatabase(shared->folder, "erp_current.fdb", ErpScript("9, 0, 6, 0"));
  const std::string second =
      CreateTestDatabase(shared->folder, "erp_second.fdb", ErpScript("10, 0, 0, 0"));
  const std::string old =
      CreateTestDatabase(shared->folder, "erp_old.fdb", ErpScript("9, 0, 5, 9"));
  const std::string currentPath = shared->folder.File("erp_current.fdb");
  shared->erp = {
      {1, current}, {2, second}, {5, old}, {6, "127.0.0.1:" + shared->folder.File("missing.fdb")}};
  // Logins are stored in upper case, and passwords are hashed with 1000 iterations, except
  // VACIO's, which is empty. In CONEXION the last column marks a row active ('S') or inactive
  // ('N'), and PERF_CONEX links profiles to connection ids.
  shared->system->Execute(
      "INSERT INTO PERFIL (PERFIL_, NOMBRE) VALUES ('VENTAS', 'Ventas');\n"
      "INSERT INTO PERFIL (PERFIL_, NOMBRE) VALUES ('SINBD', 'Sin bases');\n"
      "INSERT INTO USUARIO (USUARIO_, NOMBRE, LOGIN, PASS, PERFIL_) VALUES ('U1', 'Juan', 'JDOE', " +
      SqlLiteral(HashPassword("Secreto1", 1000)) + ", 'VENTAS');\n" +
      "INSERT INTO USUARIO (USUARIO_, NOMBRE, LOGIN, PASS, PERFIL_) VALUES ('U2', 'Vacio', 'VACIO', '', 'VENTAS');\n" +
      "INSERT INTO USUARIO (USUARIO_, NOMBRE, LOGIN, PASS, PERFIL_) VALUES ('U3', 'Solo', 'SOLO', " +
      SqlLiteral(HashPassword("pw", 1000)) + ", 'SINBD');\n" +
      "INSERT INTO CONEXION VALUES (1, 'Tienda', " + SqlLiteral(currentPath) +
      ", '127.0.0.1', 'S');\n" + "INSERT INTO CONEXION VALUES (2, 'Hotel', " + SqlLiteral(second) +
      ", '', 'S');\n" + "INSERT INTO CONEXION VALUES (3, 'Cerrada', " + SqlLiteral(second) +
      ", '0.0.0.0', 'N');\n" + "INSERT INTO CONEXION VALUES (4, 'Ajena', " + SqlLiteral(second) +
      ", NULL, 'S');\n" + "INSERT INTO CONEXION VALUES (5, 'Antigua', " + SqlLiteral(old) +
      ", '', 'S');\n" + "INSERT INTO CONEXION VALUES (6, 'Perdida', " +
      SqlLiteral(shared->folder.File("missing.fdb")) + ", '127.0.0.1', 'S');\n" +
      "INSERT INTO PERF_CONEX VALUES ('VENTAS', 1);\n"
      "INSERT INTO PERF_CONEX VALUES ('VENTAS', 2);\n"
      "INSERT INTO PERF_CONEX VALUES ('VENTAS', 3);\n"
      "INSERT INTO PERF_CONEX VALUES ('VENTAS', 5);\n"
      "INSERT INTO PERF_CONEX VALUES ('VENTAS', 6);\n"
      "INSERT INTO PERF_CONEX VALUES ('SINBD', 3);\n"
      "COMMIT;\n");
}

void SessionFixture::TearDownTestSuite() {
  delete shared;
  shared = nullptr;
}

std::string SessionFixture::Erp(int id) {
  // at throws std::out_of_range for ids without an ERP entry, such as 3 and 4.
  return shared->erp.at(id);
}

SessionMethodsSettings SessionFixture::Settings() {
  // The default settings supply the scramble key and login throttle that the tests read.
  return SessionMethodsSettings{};
}

// iniFolder_ is declared before ini_, so the temporary folder exists when the ini path inside it
// is built.
SessionFixture::SessionFixture() : ini_(std::filesystem::path(iniFolder_.Path()) / "OVST.ini") {}

void SessionFixture::Rebuild() {
  methods_ = std::make_unique<TSessionMethods>(SessionMethodsContext{
      log_, shared->system->Access(), ini_, productVersion_, [] { return std::string("9.0.6.0"); },
      LocalServerSettings(), Settings()});
  // The registry is replaced, not appended to, so a second Rebuild does not register the methods
  // twice.
  registry_ = dsrest::MethodRegistry();
  RegisterSessionMethods(registry_, *methods_);
}

// Arguments follow the registered parameter list. A missing one is sent as empty text, and an
// Integer parameter is parsed with stoll, which throws on text such as "" or "uno". For example,
// Select(1) sends "1" and "{}", which become the integer 1 and the text "{}".
dsrest::MethodResult SessionFixture::Call(const std::string& method,
                                          std::vector<std::string> arguments,
                                          dsrest::Session* session) {
  const dsrest::RegisteredMethod* registered = registry_.Find(method);
  if (registered == nullptr) throw std::invalid_argument("not registered: " + method);
  std::vector<dsrest::CallContext::Argument> values;
  for (std::size_t i = 0; i < registered->spec.params.size(); ++i) {
    dsrest::CallContext::Argument argument;
    argument.kind = registered->spec.params[i];
    argument.text = i < arguments.size() ? arguments[i] : std::string();
    if (argument.kind == dsrest::ParamKind::Integer) argument.integer = std::stoll(argument.text);
    values.push_back(std::move(argument));
  }
  dsrest::CallContext call(session != nullptr ? *session : session_, registered->spec,
                           std::move(values));
  return registered->invoke(call);
}

nlohmann::ordered_json SessionFixture::CallJson(const std::string& method,
                                                std::vector<std::string> arguments) {
  // std::get throws bad_variant_access if the method answers another kind than JSON.
  return std::get<nlohmann::ordered_json>(Call(method, std::move(arguments)));
}

bool SessionFixture::CallBool(const std::string& method, std::vector<std::string> arguments) {
  return std::get<bool>(Call(method, std::move(arguments)));
}

nlohmann::ordered_json SessionFixture::Login(const std::string& login,
                                             const std::string& password) {
  // The password is scrambled with the settings' key, as a client sends it.
  const nlohmann::ordered_json request = {{"LOGIN", login},
                                          {"PASSWORD", Scramble(password, Settings().scramble)}};
  return CallJson("LoginJSON", {request.dump()});
}

}  // namespace ovisto::testing
