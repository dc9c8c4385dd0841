/*
 * Helpers that let tests reach Firebird databases through the local server at kLocalServerHost.
 * Every helper builds its connection from LocalServerSettings, so the environment password applies
 * to creating, attaching and querying alike. CreateTestDatabase returns the same connection string
 * that ExecuteScript and QueryRows take, and each of those attaches anew on every call.
 */
#include "tests/support/TestDatabase.h"

#include <cstdlib>

#include "platform/fb/Database.h"
#include "platform/fb/Script.h"
#include "platform/fb/Statement.h"
#include "platform/fb/Transaction.h"

namespace ovisto::testing {

fb::ConnectionSettings LocalServerSettings() {
  fb::ConnectionSettings settings;
  // An unset or empty variable leaves the password that ConnectionSettings starts with.
  if (const char* password = std::getenv("OVISTO_DB_PASSWORD");
      password != nullptr && *password != '\0') {
    settings.password = password;
  }
  return settings;
}

std::string LocalServerPath(const TempDbFolder& folder, const std::string& name) {
  return std::string(kLocalServerHost) + ":" + folder.File(name);
}

std::string CreateTestDatabase(const TempDbFolder& folder, const std::string& name,
                               std::string_view script) {
  const auto path = LocalServerPath(folder, name);
  auto database = fb::Database::Create(path, LocalServerSettings());
  fb::RunScript(database, script);
  return path;
}

void ExecuteScript(const std::string& connectionString, std::string_view script) {
  auto database = fb::Database::Attach(connectionString, LocalServerSettings());
  fb::RunScript(database, script);
}

std::vector<std::vector<std::string>> QueryRows(const std::string& connectionString,
                                                const std::string& sql) {
  auto database = fb::Database::Attach(connectionString, LocalServerSettings());
  std::vector<std::vector<std::string>> rows;
  fb::Transaction transaction(database, {.readOnly = true});
  fb::Statement select(transaction, sql);
  select.Execute();
  while (select.Fetch()) {
    std::vector<std::string> row;
    for (std::size_t i = 0; i < select.ColumnCount(); ++i) {
      row.push_back(select[i].IsNull() ? "<null>" : select[i].AsString());
    }
    rows.push_back(std::move(row));
  }
  // The statement is closed before its read-only transaction commits.
  select.Close();
  transaction.Commit();
  return rows;
}

std::string SqlLiteral(std::string_view text) {
  std::string literal = "'";
  // Each single quote becomes two, so it's becomes 'it''s'.
  for (const char c : text) literal += c == '\'' ? std::string("''") : std::string(1, c);
  return literal + "'";
}

}  // namespace ovisto::testing
