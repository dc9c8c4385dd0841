#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/log/LogWriter.h"
#include "shared/version/Version.h"

namespace ovisto {

namespace fb {
class Database;
class Transaction;
}  // namespace fb

// Writes one record of the upgrade (user and origin "Sistema").
using UpgradeLog = std::function<void(LogLevel level, std::string_view text)>;

// One numbered step of the system database's schema, named V_<major>_<minor, 2 digits>_
// <release, 2 digits>_<build, 3 digits>; reaching it stores that version in APP_VERSION.
//
// A step runs in separate transactions, because the server makes structure changes visible
// only once they are committed:
//  1. `schemaSql` (may be empty): structure changes, committed on their own. Every statement
//     checks first whether its change is still missing, so the step can run again.
//  2. `dataSql`, then `dataStep`, then the new APP_VERSION row, committed together: a failure
//     leaves no row changed and the old version stored, and the next start runs the step again.
//     No structure changes here (the script runner commits those at once).
//  3. `finishStep` (may be empty): what may only come once the data is right (an index over
//     it), on the database in its own transactions, after the version is stored. What it cannot
//     do it logs and goes on without; the step is reached all the same.
struct TUpgradeScript {
  std::string name;
  std::string schemaSql;
  std::string dataSql;
  std::function<void(fb::Transaction&)> dataStep;
  std::function<void(fb::Database&, const UpgradeLog&)> finishStep;
};

// The version a script's name stands for ("V_1_00_01_000" -> 1.0.1.0); empty when the name
// does not have that form. Its ToNumber(3) is the script's number.
std::optional<TVersion> ScriptVersion(std::string_view name);

// The upgrade scripts of this build.
class TFScriptsDB {
 public:
  // `seedPassword`: the administrator user's first password (a setting).
  explicit TFScriptsDB(std::string seedPassword);

  const std::vector<TUpgradeScript>& Scripts() const { return scripts_; }

 private:
  std::vector<TUpgradeScript> scripts_;
};

}  // namespace ovisto
