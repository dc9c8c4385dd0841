/*
 * Builds a running service behind a loopback server for each test, with a client that has already
 * logged on and selected a connection, and tears it down afterwards. SetUp creates the system
 * database, ini file, session methods and frame services in that order. The server's method
 * registry is built from the last two, and the client needs the server's port. Get, CallText and
 * CallWithoutLogin all take one GET path: build the REST target, append the session id when there
 * is one, expect HTTP 200 and parse the body.
 */
#include "tests/service/methods/MethodsFixture.h"

#include <filesystem>

#include "service/host/ServerMethods.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/PasswordScramble.h"
#include "tests/support/TestDatabase.h"

namespace ovisto::testing {
void MethodsFixture::SetUp() {
  system_ = std::make_unique<TestSystemDb>(systemFolder_);
  system_->AddUserWithConnection("VENTAS", "Ventas", "JDOE", "Secreto1", 1, erp_.Path());
  ini_ = std::make_unique<rtl::IniFile>(std::filesystem::path(workFolder_.Path()) / "OVST.ini");
  // The session methods and the frame services are both given this same minimum-version provider.
  const MinVersionProvider minVersion = [] { return std::string("9.0.6.0"); };
  sessionMethods_ = std::make_unique<TSessionMethods>(
      SessionMethodsContext{log_, system_->Access(), *ini_, TVersion(3, 0, 0, 4), minVersion,
                            LocalServerSettings(), SessionMethodsSettings{}});
  frame_ = std::make_unique<FrameServices>(FrameServices{
      log_, minVersion, std::filesystem::path(workFolder_.Path()) / "sql", LocalServerSettings()});

  server_ = StartLoopbackServer(OvistoServerMethodRegistry(*sessionMethods_, *frame_), 4);
  client_ = std::make_unique<TestClient>(server_->Port());

  const Json login = {{"LOGIN", "JDOE"},
                      {"PASSWORD", Scramble("Secreto1", SessionMethodsSettings{}.scramble)}};
  // The login answer only feeds the failure message; the session id is taken from the response
  // through sessionOut.
  const Json logged = Get("LoginJSON", {login.dump()}, "", &sid_);
  ASSERT_FALSE(sid_.empty()) << logged.dump();
  const Json selected = Get("SeleccionarBD", {"1", "{}"}, sid_);
  ASSERT_EQ(selected["result"][0].value("OK", ""), "true") << selected.dump();
  // Drops the login and selection records so that each test's TakeLog starts with its own calls.
  log_.Take();
}

void MethodsFixture::TearDown() {
  client_.reset();
  // server_ stays null if SetUp threw before StartLoopbackServer, hence the check.
  if (server_) server_->Stop();
}

Json MethodsFixture::Get(const std::string& method, const std::vector<std::string>& parameters,
                         const std::string& sid, std::string* sessionOut) {
  std::string target = RestTarget(method, parameters);
  // An empty sid adds no query, which is how CallWithoutLogin gets a session that never logged on.
  if (!sid.empty()) target += "?sid=" + sid;
  const Response response = client_->Get(target);
  EXPECT_EQ(response.result_int(), 200u) << target << " " << response.body();
  if (sessionOut != nullptr) *sessionOut = SessionIdOf(response);
  return Json::parse(response.body());
}

Json MethodsFixture::CallText(const std::string& method, const std::string& request) {
  return Get(method, {request}, sid_)["result"][0];
}

Json MethodsFixture::CallWithoutLogin(const std::string& method, const Json& request) {
  return Get(method, {request.dump()}, "")["result"][0];
}

}  // namespace ovisto::testing
