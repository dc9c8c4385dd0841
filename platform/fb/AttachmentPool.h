#pragma once
// Attachments kept open between calls, per database: a database is its connection string and
// the login, password, character set and role it is attached with.
//
//   AttachmentPool pool({.keptPerDatabase = 8, .idleTimeout = 60s});
//   {
//     AttachmentPool::Lease lease = pool.Take("127.0.0.1:/data/erp.fdb", settings);
//     Statement select(lease.Transaction(), "SELECT ...");  // the call's own transaction
//     ...
//   }  // the transaction is rolled back unless ended, and the attachment goes back
//
// Ownership: the pool owns the idle attachments; a Lease owns its attachment and the call's
// transaction while it lives and hands the attachment back on destruction, after ending the
// transaction (rollback when still active). Statements on it must end before the lease. The pool
// must outlive its leases.
//
// What goes back: an attachment goes back to its database's idle list when its lease ends, its
// transaction ended cleanly, nothing else still uses it, and nothing marked it broken (Discard(),
// or a failure that IsAttachmentFailure() names: lost connection, network error, shut-down
// database or killed attachment). Everything else is closed. A database keeps at most
// `keptPerDatabase` idle attachments; one more is closed when its lease ends. A failure that tells
// of a shut-down database also closes every idle attachment of that database at once, so a restore,
// a sweep or a shut-down is not held up by us.
//
// Time: an attachment idle for `idleTimeout` is closed by the pool's own thread (it wakes at
// least every idleTimeout / 4). CloseIdle() closes every idle one at once (a stop, a pause).
//
// Take() tries idle attachments first, newest first, and starts the call's transaction on it (with
// `options`: read committed, record version, no wait); one whose start fails with an attachment
// failure is closed and the next one tried, so a killed or lost attachment never reaches a call.
// Without a usable idle one it attaches anew (Database::Attach, with its connect time-out).
//
// Threads: every member may be called from any thread. Attaching and closing run without the
// pool's lock, so a slow or unreachable server never holds up calls to another database.
// Failures: Take() throws DbError as Database::Attach does; nothing else throws.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/fb/ConnectionSettings.h"
#include "platform/fb/Database.h"
#include "platform/fb/Transaction.h"

namespace ovisto::fb {

struct AttachmentPoolSettings {
  std::size_t keptPerDatabase = 8;  // idle attachments kept per database
  std::chrono::milliseconds idleTimeout = std::chrono::seconds(60);
};

// True when `error` says the attachment itself can no longer be used (a DbError with a status
// of a lost or refused connection, a network error, a shut-down database or a killed
// attachment), false for a failure of one statement or of our own code.
bool IsAttachmentFailure(const std::exception& error);
// True when `error` tells of a database being shut down (or its attachments being shut down).
bool IsShutdownFailure(const std::exception& error);

class AttachmentPool {
 public:
  class Lease;

  explicit AttachmentPool(AttachmentPoolSettings settings = {});
  ~AttachmentPool();  // closes every idle attachment; leases must have ended
  AttachmentPool(const AttachmentPool&) = delete;
  AttachmentPool& operator=(const AttachmentPool&) = delete;

  // An attachment to the database, idle or new, with a transaction started on it. Throws DbError
  // when it cannot attach or start the transaction.
  Lease Take(const std::string& connectionString, const ConnectionSettings& settings,
             TransactionOptions options = {});

  // Closes every idle attachment now.
  void CloseIdle();
  // Idle attachments kept for every database together.
  std::size_t IdleCount() const;

 private:
  struct Idle {
    Database attachment;
    std::chrono::steady_clock::time_point since;
  };
  using Key = std::string;

  static Key KeyOf(const std::string& connectionString, const ConnectionSettings& settings);
  void Give(const Key& key, Database attachment, bool broken, bool shutdown);
  void CloseExpired();
  void Reap();

  const AttachmentPoolSettings settings_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::map<Key, std::vector<Idle>> idle_;  // oldest first
  bool stopping_ = false;
  std::thread reaper_;
};

// One attachment taken from the pool for one call. Move-only; gives the attachment back when it
// ends (see the pool's rules above).
class AttachmentPool::Lease {
 public:
  Lease(Lease&& other) noexcept;
  Lease& operator=(Lease&&) = delete;
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  ~Lease();

  Database& Attachment() { return attachment_; }
  // The call's transaction; it may be committed and started again.
  fb::Transaction& Transaction() { return transaction_; }
  // Marks the attachment as not to be used again (`error` decides: an attachment failure
  // closes it, a shut-down also closes the database's idle ones; anything else changes nothing).
  void NoteFailure(const std::exception& error);
  // Never give this attachment back.
  void Discard() { broken_ = true; }

 private:
  friend class AttachmentPool;
  Lease(AttachmentPool& pool, Key key, Database attachment, fb::Transaction transaction);

  AttachmentPool* pool_;
  Key key_;
  Database attachment_;
  fb::Transaction transaction_;
  bool broken_ = false;
  bool shutdown_ = false;
};

}  // namespace ovisto::fb
