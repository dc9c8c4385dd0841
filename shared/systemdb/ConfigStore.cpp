/*
 * Keeps settings as rows of a CONFIG table, each addressed by a path "section\option" and matched
 * without regard to letter case. Open attaches and probes the table once and remembers the
 * database name; reads and writes attach again on demand, and a database error drops the
 * connection so the next call attaches afresh. Reads give the fallback when the store is closed or
 * unreachable, the row is missing or the value does not parse, while writes throw. WriteAll
 * updates or inserts every entry in one transaction, committed after the last. One mutex
 * serialises each use of the connection.
 */
#include "shared/systemdb/ConfigStore.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <utility>

#include "platform/fb/DbError.h"
#include "platform/fb/Statement.h"
#include "platform/fb/Transaction.h"
#include "platform/rtl/AsciiCase.h"
#include "platform/rtl/IntConvert.h"

namespace ovisto {
namespace {

constexpr std::string_view kMatchRow =
    " WHERE UPPER(SECTION) = UPPER(:SECTION) AND UPPER(OPTIONNAME) = UPPER(:OPTIONNAME)";

std::string_view TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

void BindPath(fb::Statement& statement, const ConfigPath& path) {
  statement.SetText("SECTION", path.section);
  statement.SetText("OPTIONNAME", path.option);
}

}  // namespace

ConfigPath SplitConfigPath(std::string_view path) {
  // Splits at the last backslash: "Server\Debug" gives section "Server" and option "Debug",
  // "A\B\C" gives "A\B" and "C"; without a backslash the section is empty.
  const auto slash = path.rfind('\\');
  if (slash == std::string_view::npos) return {{}, std::string(path)};
  return {std::string(path.substr(0, slash)), std::string(path.substr(slash + 1))};
}

// Surrounding blanks are ignored and letter case does not matter; anything else, an empty text
// included, gives no value.
std::optional<bool> ParseConfigBoolean(std::string_view text) {
  text = TrimBlanks(text);
  for (std::string_view yes : {"TRUE", "YES", "Y"}) {
    if (rtl::EqualsIgnoringAsciiCase(text, yes)) return true;
  }
  for (std::string_view no : {"FALSE", "NO", "N"}) {
    if (rtl::EqualsIgnoringAsciiCase(text, no)) return false;
  }
  return std::nullopt;
}

TConfigStore::TConfigStore(fb::ConnectionSettings settings) : settings_(std::move(settings)) {}

void TConfigStore::Open(const std::string& databaseName) {
  std::lock_guard lock(mutex_);
  // A second Open while still connected does nothing, even for another database name.
  if (!databaseName_.empty() && database_.IsConnected()) return;
  fb::Database database = fb::Database::Attach(databaseName, settings_);
  {
    fb::Transaction transaction(database, {.readOnly = true});
    // The probe makes Open throw when CONFIG cannot be read; the connection and name are kept only
    // after it succeeds.
    fb::Statement probe(transaction, "SELECT FIRST 1 SECTION FROM CONFIG");
    probe.Execute();
    probe.Close();
    transaction.Commit();
  }
  database_ = std::move(database);
  databaseName_ = databaseName;
}

void TConfigStore::Close() {
  std::lock_guard lock(mutex_);
  databaseName_.clear();
  database_ = fb::Database();
}

bool TConfigStore::IsOpen() const {
  std::lock_guard lock(mutex_);
  // Open means a name is remembered, not that a connection is live: a dropped connection still
  // counts as open.
  return !databaseName_.empty();
}

// Called with mutex_ held; false for a closed store or when attaching again fails with a database
// error.
bool TConfigStore::EnsureAttached() {
  if (databaseName_.empty()) return false;
  if (database_.IsConnected()) return true;
  try {
    database_ = fb::Database::Attach(databaseName_, settings_);
    return true;
  } catch (const fb::DbError&) {
    return false;
  }
}

std::optional<std::string> TConfigStore::ReadValue(std::string_view path) {
  const ConfigPath parts = SplitConfigPath(path);
  std::lock_guard lock(mutex_);
  if (!EnsureAttached()) return std::nullopt;
  try {
    fb::Transaction transaction(database_, {.readOnly = true});
    std::optional<std::string> value;
    {
      fb::Statement select(transaction, "SELECT OPTIONVALUE FROM CONFIG" + std::string(kMatchRow));
      BindPath(select, parts);
      select.Execute();
      // Only the first matching row is read; no row leaves the value unset, so the readers fall
      // back.
      if (select.Fetch()) value = select[0].GetText();
      select.Close();
    }
    transaction.Commit();
    return value;
  } catch (const fb::DbError&) {
    // The connection may be gone: attach afresh on the next call.
    database_ = fb::Database();
    return std::nullopt;
  }
}

std::string TConfigStore::ReadString(std::string_view path, std::string_view fallback) {
  auto value = ReadValue(path);
  return value ? std::move(*value) : std::string(fallback);
}

std::int32_t TConfigStore::ReadInteger(std::string_view path, std::int32_t fallback) {
  const auto value = ReadValue(path);
  std::int32_t result = 0;
  // A value that is not an integer gives the fallback, as a missing one does.
  return value && rtl::TryStrToInt(*value, result) ? result : fallback;
}

bool TConfigStore::ReadBoolean(std::string_view path, bool fallback) {
  const auto value = ReadValue(path);
  const auto parsed = value ? ParseConfigBoolean(*value) : std::nullopt;
  return parsed.value_or(fallback);
}

void TConfigStore::WriteRow(fb::Transaction& transaction, std::string_view path,
                            std::string_view value) {
  const ConfigPath parts = SplitConfigPath(path);
  fb::Statement update(transaction,
                       "UPDATE CONFIG SET OPTIONVALUE = :OPTIONVALUE" + std::string(kMatchRow));
  BindPath(update, parts);
  update.SetText("OPTIONVALUE", value);
  update.Execute();
  // No row updated means the setting is new, so it is inserted; matching with UPPER updates a row
  // stored in other letter case instead of adding a second.
  if (update.RowsAffected() == 0) {
    fb::Statement insert(transaction,
                         "INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) "
                         "VALUES (:SECTION, :OPTIONNAME, :OPTIONVALUE)");
    BindPath(insert, parts);
    insert.SetText("OPTIONVALUE", value);
    insert.Execute();
  }
}

void TConfigStore::WriteString(std::string_view path, std::string_view value) {
  WriteAll({{std::string(path), std::string(value)}});
}

void TConfigStore::WriteAll(const std::vector<ConfigEntry>& entries) {
  std::lock_guard lock(mutex_);
  const std::string what = entries.size() == 1 ? entries.front().path : "settings";
  if (databaseName_.empty()) {
    throw std::logic_error("TConfigStore: store not open, cannot write " + what);
  }
  // Unlike the reads, a failed attach here throws out of WriteAll.
  if (!EnsureAttached()) database_ = fb::Database::Attach(databaseName_, settings_);
  std::string current;
  try {
    fb::Transaction transaction(database_);
    for (const ConfigEntry& entry : entries) {
      // Tracks the entry being written so the error names the one that failed.
      current = entry.path;
      WriteRow(transaction, entry.path, entry.value);
    }
    transaction.Commit();
  } catch (const fb::DbError& error) {
    database_ = fb::Database();
    throw error.WithContext("write setting " + current);
  }
}

void TConfigStore::WriteInteger(std::string_view path, std::int32_t value) {
  WriteString(path, std::to_string(value));
}

void TConfigStore::WriteBoolean(std::string_view path, bool value) {
  // The texts ParseConfigBoolean reads back as true and false.
  WriteString(path, value ? "TRUE" : "FALSE");
}

std::int32_t ReadServerPuerto(TConfigStore& config) {
  return config.ReadInteger(kConfigServerPuerto, kDefaultServerPuerto);
}

bool ReadServerDebug(TConfigStore& config) {
  return config.ReadBoolean(kConfigServerDebug, kDefaultServerDebug);
}

}  // namespace ovisto
