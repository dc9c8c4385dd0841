#include "tests/service/methods/MethodsFixture.h"

#include <filesystem>

#include "service/systemdb/PasswordHash.h"
#include "service/host/ServerMethods.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TestDatabase.h"

namespace ovisto::testing {
namespace {

constexpr const char* kRest = "/datasnap/rest/TOvistoServerMethods/";

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

void MethodsFixture::SetUp() {
  system_ = std::make_unique<TestSystemDb>(systemFolder_);
  system_->Execute("INSERT INTO PERFIL (PERFIL_, NOMBRE) VALUES ('VENTAS', 'Ventas');\n"
                   "INSERT INTO USUARIO (USUARIO_, NOMBRE, LOGIN, PASS, PERFIL_) VALUES ('U1', 'Juan', 'JDOE', " +
                   Quoted(HashPassword("Secreto1", 1000)) + ", 'VENTAS');\n" +
                   "INSERT INTO CONEXION VALUES (1, 'Tienda', " + Quoted(erp_.path()) + ", '127.0.0.1', 'S');\n" +
                   "INSERT INTO PERF_CONEX VALUES ('VENTAS', 1);\n"
                   "COMMIT;\n");
  ini_ = std::make_unique<rtl::IniFile>(std::filesystem::path(workFolder_.path()) / "OVST.ini");
  const MinVersionProvider minVersion = [] { return std::string("9.0.6.0"); };
  sessionMethods_ = std::make_unique<TSessionMethods>(SessionMethodsContext{
      log_, system_->Access(), *ini_, TVersion(3, 0, 0, 4), minVersion, LocalServerSettings(), SessionMethodsSettings{}});
  frame_ = std::make_unique<FrameServices>(FrameServices{
      log_, minVersion, std::filesystem::path(workFolder_.path()) / "sql", LocalServerSettings()});

  const auto& files = testing::TestCertificates::shared();
  dsrest::ServerSettings settings;
  settings.address = "127.0.0.1";
  settings.port = 0;
  settings.threads = 4;
  settings.tls = {files.certificate, files.encryptedKey, files.passKey};
  server_ = std::make_unique<dsrest::Server>(std::move(settings), OvistoServerMethodRegistry(*sessionMethods_, *frame_),
                                             dsrest::SessionObjectFactory{});
  server_->start();
  client_ = std::make_unique<testing::TestClient>(server_->port());

  const Json login = {{"LOGIN", "JDOE"}, {"PASSWORD", Scramble("Secreto1", SessionMethodsSettings{}.scramble)}};
  const Json logged = Get("LoginJSON", {login.dump()}, "", &sid_);
  ASSERT_FALSE(sid_.empty()) << logged.dump();
  const Json selected = Get("SeleccionarBD", {"1", "{}"}, sid_);
  ASSERT_EQ(selected["result"][0].value("OK", ""), "true") << selected.dump();
  log_.Take();
}

void MethodsFixture::TearDown() {
  client_.reset();
  if (server_) server_->stop();
}

Json MethodsFixture::Get(const std::string& method, const std::vector<std::string>& parameters,
                         const std::string& sid, std::string* sessionOut) {
  std::string target = kRest + method + "/";
  for (const std::string& parameter : parameters) target += testing::PercentEncoded(parameter) + "/";
  if (!sid.empty()) target += "?sid=" + sid;
  const testing::Response response = client_->get(target);
  EXPECT_EQ(response.result_int(), 200u) << target << " " << response.body();
  if (sessionOut != nullptr) {
    const std::string pragma(response[boost::beast::http::field::pragma]);
    if (const auto at = pragma.find("dssession="); at != std::string::npos) {
      *sessionOut = pragma.substr(at + 10, pragma.find(',', at) - at - 10);
    }
  }
  return Json::parse(response.body());
}

Json MethodsFixture::CallText(const std::string& method, const std::string& request) {
  return Get(method, {request}, sid_)["result"][0];
}

Json MethodsFixture::CallWithoutLogin(const std::string& method, const Json& request) {
  return Get(method, {request.dump()}, "")["result"][0];
}

}  // namespace ovisto::testing
