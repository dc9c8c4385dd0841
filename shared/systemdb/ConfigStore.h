#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fb/ConnectionSettings.h"
#include "platform/fb/Database.h"

namespace ovisto {

namespace fb {
class Transaction;
}

// One setting to write: its "Section\Option" path and its value as stored.
struct ConfigEntry {
  std::string path;
  std::string value;
};

// Settings in the system database's table CONFIG (SECTION, OPTIONNAME, OPTIONVALUE), addressed
// as "Section\Option" (the part after the last backslash is the option). Section and option
// match without regard to case; a write keeps the case of a row that is already there.
// Booleans are written "TRUE"/"FALSE" and read from TRUE, YES, Y / FALSE, NO, N (any case);
// integers are written in decimal. A missing row, a NULL, a value of the wrong form, a store
// that is not open or a failed read give the caller's default.
//
// The store has its own connection, so that the log writer may read "Server\Debug" while
// another thread holds the system database; it never writes to the log itself. Each read or
// write is one short transaction; calls are serialised by a lock.
class TConfigStore {
 public:
  explicit TConfigStore(fb::ConnectionSettings settings);
  TConfigStore(const TConfigStore&) = delete;
  TConfigStore& operator=(const TConfigStore&) = delete;

  // Attaches to `databaseName` ("host:path") and reads CONFIG once; throws fb::DbError when
  // either fails (the store then stays closed). Opening an open store changes nothing.
  void Open(const std::string& databaseName);
  void Close();
  bool IsOpen() const;

  std::string ReadString(std::string_view path, std::string_view fallback);
  std::int32_t ReadInteger(std::string_view path, std::int32_t fallback);
  bool ReadBoolean(std::string_view path, bool fallback);

  // Writes throw fb::DbError on failure (and std::logic_error while the store is closed).
  void WriteString(std::string_view path, std::string_view value);
  void WriteInteger(std::string_view path, std::int32_t value);
  void WriteBoolean(std::string_view path, bool value);
  // Writes every entry, in order, in one transaction: all of them or, when one fails, none.
  void WriteAll(const std::vector<ConfigEntry>& entries);

 private:
  // Updates the row, or inserts it when there is none, on the caller's transaction.
  static void WriteRow(fb::Transaction& transaction, std::string_view path, std::string_view value);
  // The stored text; empty for a missing row or NULL, or when the store cannot be read.
  std::optional<std::string> ReadValue(std::string_view path);
  // Attaches again after a lost connection; false when the store is closed or that fails.
  bool EnsureAttached();

  mutable std::mutex mutex_;
  fb::ConnectionSettings settings_;
  std::string databaseName_;  // empty while closed
  fb::Database database_;
};

// Splits "Section\Option" at its last backslash; without one the whole text is the option.
struct ConfigPath {
  std::string section;
  std::string option;
};
ConfigPath SplitConfigPath(std::string_view path);

// TRUE/YES/Y -> true, FALSE/NO/N -> false (any case, surrounding blanks ignored), else empty.
std::optional<bool> ParseConfigBoolean(std::string_view text);

// Settings the service reads.
inline constexpr std::string_view kConfigServerPuerto = "Server\\Puerto";
inline constexpr std::int32_t kDefaultServerPuerto = 8086;
inline constexpr std::string_view kConfigServerDebug = "Server\\Debug";
inline constexpr bool kDefaultServerDebug = false;

std::int32_t ReadServerPuerto(TConfigStore& config);
bool ReadServerDebug(TConfigStore& config);

}  // namespace ovisto
