#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/fb/ConnectionSettings.h"
#include "tests/support/TempDbFolder.h"

namespace ovisto::testing {

inline constexpr const char* kLocalServerHost = "127.0.0.1";

// The local test server's login: SYSDBA, password from OVISTO_DB_PASSWORD or the default.
fb::ConnectionSettings LocalServerSettings();

// "127.0.0.1:<folder>/<name>"
std::string LocalServerPath(const TempDbFolder& folder, const std::string& name);

// Creates a WIN1252 database `name` in `folder` through the local server, runs `script` on it
// (see fb::RunScript) and returns its connection string.
std::string CreateTestDatabase(const TempDbFolder& folder, const std::string& name,
                               std::string_view script);

// Runs `script` (fb::RunScript) on the database `connectionString` and commits.
void ExecuteScript(const std::string& connectionString, std::string_view script);

// Rows of `sql` on the database `connectionString`, every column as text ("<null>" for NULL).
std::vector<std::vector<std::string>> QueryRows(const std::string& connectionString,
                                                const std::string& sql);

// `text` as an SQL string literal: in single quotes, quotes inside doubled.
std::string SqlLiteral(std::string_view text);

}  // namespace ovisto::testing
