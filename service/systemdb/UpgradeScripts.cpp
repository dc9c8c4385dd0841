#include "service/systemdb/UpgradeScripts.h"

#include <charconv>
#include <stdexcept>
#include <utility>

#include "platform/fb/Database.h"
#include "platform/fb/Script.h"
#include "platform/fb/Statement.h"
#include "platform/fb/Transaction.h"
#include "service/systemdb/EmbeddedSql.h"
#include "shared/security/PasswordHash.h"

namespace ovisto {
namespace {

// Width of USUARIO.PASS before V_1_00_01_000 widens it.
constexpr std::size_t kPlainPasswordWidth = 8;

// V_1_00_00_000: the administrator user gets its first password (the script leaves it empty).
void SetSeedPassword(fb::Transaction& transaction, const std::string& seedPassword) {
  if (seedPassword.size() > kPlainPasswordWidth) {
    throw std::invalid_argument(
        "La contraseña inicial del usuario ADMIN (OVISTO_SEED_PASSWORD) tiene más de " +
        std::to_string(kPlainPasswordWidth) + " caracteres");
  }
  fb::Statement update(transaction,
                       "UPDATE USUARIO SET PASS = :PASS WHERE USUARIO_ = 'ADMIN' AND PASS = ''");
  update.SetText("PASS", seedPassword);
  update.Execute();
}

// V_1_00_01_000: every password still stored in the clear is replaced by its hash.
void HashPlainPasswords(fb::Transaction& transaction) {
  std::vector<std::pair<std::string, std::string>> plain;  // user code, password
  {
    fb::Statement select(transaction, "SELECT USUARIO_, PASS FROM USUARIO");
    select.Execute();
    while (select.Fetch()) {
      std::string pass = select["PASS"].AsString();
      if (!IsPasswordHash(pass)) plain.emplace_back(select["USUARIO_"].AsString(), std::move(pass));
    }
  }
  fb::Statement update(transaction, "UPDATE USUARIO SET PASS = :PASS WHERE USUARIO_ = :USUARIO_");
  for (const auto& [user, pass] : plain) {
    update.SetText("PASS", HashPassword(pass));
    update.SetText("USUARIO_", user);
    update.Execute();
  }
}

// Groups of USUARIO rows whose logins are equal in upper case, as "ana (usuario ANA1), ANA
// (usuario ANA2)": one text per group.
std::vector<std::string> LoginCollisions(fb::Database& database) {
  std::vector<std::string> groups;
  fb::Transaction transaction(database, {.readOnly = true});
  {
    fb::Statement select(transaction,
                         "SELECT UPPER(LOGIN) AS LOGIN_KEY, LOGIN, USUARIO_ FROM USUARIO\n"
                         "WHERE UPPER(LOGIN) IN (SELECT UPPER(LOGIN) FROM USUARIO\n"
                         "                       GROUP BY UPPER(LOGIN) HAVING COUNT(*) > 1)\n"
                         "ORDER BY 1, 2, 3");
    select.Execute();
    std::string key;
    while (select.Fetch()) {
      const std::string rowKey = select["LOGIN_KEY"].AsString();
      const std::string row =
          select["LOGIN"].AsString() + " (usuario " + select["USUARIO_"].AsString() + ")";
      if (groups.empty() || rowKey != key) {
        groups.push_back(row);
        key = rowKey;
      } else {
        groups.back() += ", " + row;
      }
    }
  }
  transaction.Commit();
  return groups;
}

// V_1_00_01_000, once the passwords are hashed: logins unique regardless of case. A database
// whose logins already differ only in case keeps them (the login tells those users apart by
// the exact login or by the password) and goes without the index; the colliding logins are
// logged so that the operator can rename them.
void BuildLoginIndex(fb::Database& database, const UpgradeLog& log) {
  try {
    const std::vector<std::string> collisions = LoginCollisions(database);
    if (collisions.empty()) {
      fb::RunScript(database, EmbeddedSql("V_1_00_01_000.index.sql"));
      return;
    }
    log(LogLevel::Warning,
        "No se crea el índice único de LOGIN: hay logins que solo se distinguen por mayúsculas "
        "y minúsculas. Renómbrelos");
    for (const std::string& group : collisions) {
      log(LogLevel::Warning, "Logins que solo se distinguen por mayúsculas: " + group);
    }
  } catch (const std::exception& error) {
    log(LogLevel::Error,
        std::string("No se ha podido crear el índice único de LOGIN: ") + error.what());
  }
}

// Digits only, at least `minimumDigits` of them.
bool ParsePart(std::string_view text, std::size_t minimumDigits, std::int32_t& value) {
  if (text.size() < minimumDigits) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc{} && end == text.data() + text.size() && value >= 0;
}

}  // namespace

std::optional<TVersion> ScriptVersion(std::string_view name) {
  if (!name.starts_with("V_")) return std::nullopt;
  name.remove_prefix(2);
  constexpr std::size_t kMinimumDigits[4] = {1, 2, 2, 3};
  std::int32_t parts[4] = {};
  for (std::size_t i = 0; i < 4; ++i) {
    const auto sep = name.find('_');
    const bool last = i == 3;
    if (last != (sep == std::string_view::npos)) return std::nullopt;
    if (!ParsePart(name.substr(0, sep), kMinimumDigits[i], parts[i])) return std::nullopt;
    if (!last) name.remove_prefix(sep + 1);
  }
  return TVersion(parts[0], parts[1], parts[2], parts[3]);
}

TFScriptsDB::TFScriptsDB(std::string seedPassword) {
  scripts_.push_back(
      TUpgradeScript{.name = "V_1_00_00_000",
                     .schemaSql = {},
                     .dataSql = std::string(EmbeddedSql("V_1_00_00_000.sql")),
                     .dataStep = [seed = std::move(seedPassword)](fb::Transaction& transaction) {
                       SetSeedPassword(transaction, seed);
                     }});
  scripts_.push_back(
      TUpgradeScript{.name = "V_1_00_01_000",
                     .schemaSql = std::string(EmbeddedSql("V_1_00_01_000.schema.sql")),
                     .dataSql = {},
                     .dataStep = HashPlainPasswords,
                     .finishStep = BuildLoginIndex});
}

}  // namespace ovisto
