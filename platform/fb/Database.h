#pragma once

#include <memory>
#include <string>

#include "platform/fb/ConnectionSettings.h"

namespace ovisto::fb {

namespace detail {
struct DatabaseHandle;
}

struct CreateOptions {
  int pageSize = 8192;
  std::string defaultCharset = "WIN1252";  // the database's default character set
  std::optional<int> sweepInterval;        // the server's default when empty
};

// One attachment to a database on a Firebird server. The connection string is "host:path" or a
// bare path; a bare path is still served by the local server (loopback), never by an embedded
// engine. Closes itself on destruction (errors then are swallowed). Transactions opened on it
// must end first.
class Database {
 public:
  Database() = default;  // not connected
  static Database Attach(const std::string& connectionString,
                         const ConnectionSettings& settings = {});
  static Database Create(const std::string& connectionString,
                         const ConnectionSettings& settings = {},
                         const CreateOptions& options = {});

  Database(Database&&) noexcept = default;
  Database& operator=(Database&& other) noexcept;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database();

  bool IsConnected() const;
  const std::string& ConnectionString() const;
  // Detaches; throws DbError when the server refuses (e.g. transactions still open).
  void Close();
  // Deletes the database file; the object is left not connected.
  void Drop();

  const std::shared_ptr<detail::DatabaseHandle>& Handle() const { return handle_; }

 private:
  explicit Database(std::shared_ptr<detail::DatabaseHandle> handle);
  std::shared_ptr<detail::DatabaseHandle> handle_;
};

}  // namespace ovisto::fb
