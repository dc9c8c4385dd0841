#include "service/systemdb/UpgradeScripts.h"

#include <charconv>
#include <stdexcept>
#include <utility>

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
                     .dataStep = HashPlainPasswords});
}

}  // namespace ovisto
