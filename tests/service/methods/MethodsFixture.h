#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/dsrest/Server.h"
#include "platform/rtl/IniFile.h"
#include "service/frame/FrameServices.h"
#include "service/session/SessionMethods.h"
#include "tests/support/JsonKeys.h"
#include "tests/support/RecordingLog.h"
#include "tests/support/TempDbFolder.h"
#include "tests/support/TestClient.h"
#include "tests/support/TestSystemDb.h"
#include "tests/support/erp/ErpFixture.h"

namespace ovisto::testing {

using Json = nlohmann::ordered_json;

// The service's published methods behind its HTTPS server, as a client reaches them: a system
// database made by the service's own code with the user JDOE (password "Secreto1") of the profile
// VENTAS, linked to connection 1 "Tienda", which points at a fresh copy of the ERP test database.
// The client has logged on and selected connection 1 before each test.
class MethodsFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // GET of the method with the request in the path, in the logged-on session; the first element
  // of "result" (the method's answer object).
  Json Call(const std::string& method, const Json& request) {
    return CallText(method, request.dump());
  }
  Json CallText(const std::string& method, const std::string& request);
  // The same in a new session that never logged on.
  Json CallWithoutLogin(const std::string& method, const Json& request);

  // Changes the data of this test's copy (the session keeps using it).
  void ChangeErp(const std::string& script) { erp_.Execute(script); }

  std::vector<LogRecord> TakeLog() { return log_.Take(); }

  TempDbFolder systemFolder_;
  TempDbFolder workFolder_;  // ini file and SQL dumps
  ErpFixture erp_;
  RecordingLog log_;
  std::unique_ptr<TestSystemDb> system_;
  std::unique_ptr<rtl::IniFile> ini_;
  std::unique_ptr<TSessionMethods> sessionMethods_;
  std::unique_ptr<FrameServices> frame_;
  std::unique_ptr<dsrest::Server> server_;
  std::unique_ptr<TestClient> client_;
  std::string sid_;

 private:
  Json Get(const std::string& method, const std::vector<std::string>& parameters,
           const std::string& sid, std::string* sessionOut = nullptr);
};

}  // namespace ovisto::testing
