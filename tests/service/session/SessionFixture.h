#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/dsrest/MethodRegistry.h"
#include "platform/dsrest/Session.h"
#include "platform/rtl/IniFile.h"
#include "service/frame/FrameServices.h"
#include "service/session/SessionMethods.h"
#include "tests/support/PasswordScramble.h"
#include "tests/support/RecordingLog.h"
#include "tests/support/TempDbFolder.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSystemDb.h"

namespace ovisto::testing {

// One system database with users, profiles and connections, and ERP databases for them, shared
// by every test of the program (made once: creating databases is slow). Each test gets a fresh
// ini file, log and session.
//   profile VENTAS: user JDOE (password "Secreto1") and VACIO (stored password empty)
//   profile SINBD:  user SOLO (password "pw"), linked to no active connection
//   connections: 1 current ERP by IP 127.0.0.1, 2 current ERP by path with host, 3 inactive,
//   4 not linked, 5 ERP at 9.0.5.9, 6 missing file
class SessionFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  SessionFixture();
  void SetUp() override;

  // Calls a registered method as the server would: arguments as request texts.
  dsrest::MethodResult Call(const std::string& method, std::vector<std::string> arguments,
                            dsrest::Session* session = nullptr);
  nlohmann::ordered_json CallJson(const std::string& method,
                                  std::vector<std::string> arguments = {});
  bool CallBool(const std::string& method, std::vector<std::string> arguments);

  // LoginJSON with the scrambled password; the answer.
  nlohmann::ordered_json Login(const std::string& login, const std::string& password);
  nlohmann::ordered_json Select(int id) {
    return CallJson("SeleccionarBD", {std::to_string(id), "{}"});
  }

  static std::string Erp(int id);  // connection string of the ERP database of connection `id`

  TempDbFolder iniFolder_;
  rtl::IniFile ini_;
  RecordingLog log_;
  std::optional<TVersion> productVersion_{TVersion(3, 0, 0, 4)};
  std::unique_ptr<TSessionMethods> methods_;
  dsrest::MethodRegistry registry_;
  dsrest::Session session_{"S-test-1", nullptr};

  void Rebuild();  // remakes the methods after a change of productVersion_

  static SessionMethodsSettings Settings();

 private:
  static void MakeSharedDatabases();
};

}  // namespace ovisto::testing
