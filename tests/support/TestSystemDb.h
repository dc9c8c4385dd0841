#pragma once

#include <functional>
#include <memory>
#include <string>

#include "tests/support/TempDbFolder.h"

namespace ovisto::fb {
class Database;
}

namespace ovisto::testing {

// A system database made by the service's own code in `folder` (through an ini file there),
// with access as the data module gives it to the session methods. This file stays apart from
// the frame's headers, which name their own log interface.
class TestSystemDb {
 public:
  explicit TestSystemDb(const TempDbFolder& folder);
  ~TestSystemDb();
  TestSystemDb(const TestSystemDb&) = delete;
  TestSystemDb& operator=(const TestSystemDb&) = delete;

  // The session methods' SystemDbAccess.
  std::function<void(const std::function<void(fb::Database&)>&)> Access();
  // Runs statements on the database and commits.
  void Execute(const std::string& script);
  // Adds the profile `profile` ("<profile name>"), its user U1 "Juan" with `login` and `password`
  // (hashed with few iterations, so that logins stay quick under the sanitizers) and the active
  // connection `connectionId` "Tienda" to `erpFile` on 127.0.0.1, linked to the profile.
  void AddUserWithConnection(const std::string& profile, const std::string& profileName,
                             const std::string& login, const std::string& password,
                             int connectionId, const std::string& erpFile);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ovisto::testing
