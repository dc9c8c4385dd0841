#pragma once

// The password check of the login: the USUARIO rows a login names, which of them the login
// stands for, and the re-store of a password that an older system database kept in the clear.
// Functions without state, safe from any thread; those on the database run on the connection
// they are given, each in its own short transaction. Passwords are never logged.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/session/SessionMethods.h"

namespace ovisto {

namespace fb {
class Database;
}

// One USUARIO row a login names.
struct LoginRow {
  std::string usuario;  // USUARIO_
  std::string login;    // LOGIN as stored
  std::string pass;     // PASS as stored: a hash, or the plain text of an older database
  std::string perfil;   // PERFIL_
};

// Every row whose LOGIN equals `login` regardless of case. Several only where an older program
// let logins differ only in case (the upgrade then leaves out the unique index). Throws
// fb::DbError.
std::vector<LoginRow> ReadLoginRows(fb::Database& database, std::string_view login);

// Which row a login stands for, and whether the password opens it.
struct LoginChoice {
  int code = kUserLookupFailed;    // as CheckUsuario's codes
  std::optional<std::size_t> row;  // with kUserFound: the index of the row in `rows`
  bool plainText = false;          // with kUserFound: that row's PASS is plain text
};

// `password` is UTF-8; none when it could not be read (never matches). No row: kUserUnknown.
// One row: that row. Several rows: the row whose LOGIN is exactly `login`, else the one row
// the password opens; the collision is logged as a warning (logins and user codes). Then
// kUserFound with the row when the password opens it, else kUserWrongPassword. When no row
// has the exact login and the password opens more than one, the user cannot be told:
// kUserLookupFailed, logged as an error. Throws only what the hash check throws.
LoginChoice ChooseLoginRow(std::string_view login, const std::optional<std::string>& password,
                           const std::vector<LoginRow>& rows, LogWriter& log);

// Replaces the plain-text PASS of `row` by the hash of `password` (UTF-8), unless the row's
// PASS changed since it was read; hashes before it takes the database. A failure is logged as
// an error and goes no further: the login it follows stands.
void StorePasswordHash(const SystemDbAccess& systemDb, LogWriter& log, const LoginRow& row,
                       std::string_view password);

}  // namespace ovisto
