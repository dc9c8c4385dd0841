/*
 * Implements the login's password check in three steps. ReadLoginRows fetches the USUARIO rows
 * matching a login without regard to case. ChooseLoginRow picks the row the login stands for and
 * checks the password against its stored PASS. StorePasswordHash replaces a plain-text PASS by its
 * hash once it has opened. The caller passes the rows from the first to the second and uses the
 * returned index into that same vector.
 */
#include "service/session/PasswordCheck.h"

#include <exception>

#include "platform/fb/Database.h"
#include "platform/fb/Statement.h"
#include "platform/fb/Transaction.h"
#include "platform/rtl/AsciiCase.h"
#include "shared/security/PasswordHash.h"

namespace ovisto {
namespace {

// "ana (usuario ANA1), ANA (usuario ANA2)"
std::string DescribeRows(const std::vector<LoginRow>& rows) {
  std::string text;
  for (const LoginRow& row : rows) {
    if (!text.empty()) text += ", ";
    text += row.login + " (usuario " + row.usuario + ")";
  }
  return text;
}

StoredPasswordMatch Match(const std::optional<std::string>& password, const LoginRow& row) {
  // A password that could not be read matches no row, so it ends as kUserWrongPassword.
  if (!password) return StoredPasswordMatch::None;
  return MatchStoredPassword(*password, row.pass);
}

LoginChoice Checked(const std::optional<std::string>& password, const std::vector<LoginRow>& rows,
                    std::size_t index) {
  const StoredPasswordMatch match = Match(password, rows[index]);
  if (match == StoredPasswordMatch::None) return LoginChoice{.code = kUserWrongPassword};
  return LoginChoice{
      .code = kUserFound, .row = index, .plainText = match == StoredPasswordMatch::PlainText};
}

}  // namespace

std::vector<LoginRow> ReadLoginRows(fb::Database& database, std::string_view login) {
  std::vector<LoginRow> rows;
  fb::Transaction transaction(database, {.readOnly = true});
  {
    // Both sides are upper-cased in SQL as well as the bound text; ORDER BY USUARIO_ keeps
    // colliding rows, and so the returned indexes, in a fixed order while the data is unchanged.
    fb::Statement select(transaction,
                         "SELECT USUARIO_, LOGIN, PASS, PERFIL_ FROM USUARIO "
                         "WHERE UPPER(LOGIN) = UPPER(CAST(:LOGIN AS VARCHAR(200))) "
                         "ORDER BY USUARIO_");
    select.SetText("LOGIN", rtl::ToUpperAscii(login));
    select.Execute();
    while (select.Fetch()) {
      rows.push_back(LoginRow{select["USUARIO_"].AsString(), select["LOGIN"].AsString(),
                              select["PASS"].AsString(), select["PERFIL_"].AsString()});
    }
  }
  // The statement's scope has ended, so it is released before the read-only transaction commits.
  transaction.Commit();
  return rows;
}

LoginChoice ChooseLoginRow(std::string_view login, const std::optional<std::string>& password,
                           const std::vector<LoginRow>& rows, LogWriter& log) {
  if (rows.empty()) return LoginChoice{.code = kUserUnknown};
  if (rows.size() == 1) return Checked(password, rows, 0);

  const std::string loginText(login);
  log.WriteLog(
      LogLevel::Warning, kLogSystem, kLogSystem,
      "El login " + loginText +
          " coincide con varios usuarios sin distinguir mayúsculas: " + DescribeRows(rows));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // An exact, case-sensitive match wins even when the password fails on it; the other rows are
    // then not tried.
    if (rows[i].login == login) return Checked(password, rows, i);
  }
  std::optional<LoginChoice> opened;
  // Example: rows "ana" and "ANA" with login "Ana" have no exact match, so the password is tried
  // on both; opening one gives that row, opening both gives kUserLookupFailed.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    LoginChoice choice = Checked(password, rows, i);
    if (choice.code != kUserFound) continue;
    if (opened) {
      log.WriteLog(LogLevel::Error, kLogSystem, kLogSystem,
                   "El login " + loginText +
                       " no distingue a un solo usuario: la contraseña vale para más de uno");
      return LoginChoice{.code = kUserLookupFailed};
    }
    opened = choice;
  }
  return opened ? *opened : LoginChoice{.code = kUserWrongPassword};
}

void StorePasswordHash(const SystemDbAccess& systemDb, LogWriter& log, const LoginRow& row,
                       std::string_view password) {
  try {
    // Hashed before systemDb is called, so the hashing work is done outside the database callback.
    const std::string hash = HashPassword(password);
    systemDb([&](fb::Database& database) {
      fb::Transaction transaction(database);
      fb::Statement update(transaction,
                           "UPDATE USUARIO SET PASS = :HASH "
                           "WHERE USUARIO_ = :USUARIO_ AND PASS = :PASS");
      update.SetText("HASH", hash);
      update.SetText("USUARIO_", row.usuario);
      update.SetText("PASS", row.pass);
      update.Execute();
      transaction.Commit();
    });
  } catch (const std::exception& error) {
    log.WriteLog(LogLevel::Error, kLogSystem, kLogSystem,
                 "No se ha podido guardar el hash de la contraseña del usuario " + row.usuario +
                     ": " + error.what());
  }
}

}  // namespace ovisto
