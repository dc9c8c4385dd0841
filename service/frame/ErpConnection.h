#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "platform/fb/AttachmentPool.h"
#include "platform/fb/ConnectionSettings.h"
#include "platform/fb/Database.h"
#include "platform/fb/Statement.h"
#include "platform/fb/Transaction.h"
#include "service/frame/FrameServices.h"
#include "shared/version/Version.h"

namespace ovisto {

// The ERP connection of one call: database, its read-committed/record-version/no-wait
// transaction and the call's statement. Made, used and destroyed by one call on one thread.
// With a pool the attachment is taken from it (with the call's transaction started) and given
// back at the end; without one the call attaches and detaches on its own. The destructor rolls
// back an active transaction, then gives the attachment back or closes it, swallowing every
// failure on the way.
class TOvistoSessionData {
 public:
  // `pool` may be null (an attachment of the call's own); it must outlive this object.
  TOvistoSessionData(fb::ConnectionSettings settings, LogWriter& log, MinVersionProvider minVersion,
                     fb::AttachmentPool* pool = nullptr);
  ~TOvistoSessionData();
  TOvistoSessionData(const TOvistoSessionData&) = delete;
  TOvistoSessionData& operator=(const TOvistoSessionData&) = delete;

  // Connection string ("host:path") of the ERP database; set before Open().
  void SetDatabaseName(std::string connectionString) {
    databaseName_ = std::move(connectionString);
  }
  const std::string& DatabaseName() const { return databaseName_; }
  void Open();  // connects when not connected; throws fb::DbError
  bool Connected() const { return lease_.has_value() || OvistoBD.IsConnected(); }
  // Tells the pool of a failure of the call, so that an attachment that failed is not used again.
  void NoteFailure(const std::exception& error);

  // Closes the current statement, connects and starts the transaction when needed, and
  // prepares `sql` as the connection's own statement (the one CheckVersionBD uses).
  fb::Statement& PrepareQuery(std::string_view sql);
  // A new statement on the call's transaction (connected and started when needed), with a
  // handle of its own: several may be open at once. It must not outlive this object.
  fb::Statement NewStatement(std::string_view sql);
  fb::Statement* Query() { return query_ ? &*query_ : nullptr; }

  // True when the ERP database is at least at the minimum version, and also when the versions
  // cannot be read (both then 6.0.0.0, logged at level 0); false with `message` set when older.
  bool CheckVersionBD(std::string& message);

  bool GuardarSQL = true;
  TVersion VersionActual{0, 0, 0, 0};
  TVersion VersionNecesaria{0, 0, 0, 0};

 private:
  fb::ConnectionSettings settings_;
  LogWriter& log_;
  MinVersionProvider minVersion_;
  fb::AttachmentPool* pool_;
  std::string databaseName_;
  std::optional<fb::AttachmentPool::Lease> lease_;  // with a pool: attachment and transaction
  fb::Database OvistoBD;
  std::optional<fb::Transaction> transaction_;
  std::optional<fb::Statement> query_;
};

}  // namespace ovisto
