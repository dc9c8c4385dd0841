/*
 * Manages a transaction's life on a shared TransactionHandle. The constructor links the handle to
 * the database's handle and starts it. Commit and rollback end it through the client API.
 * Destruction and move-assignment roll back whatever is still active. Statements hold the same
 * shared handle, so they run on whatever transaction it currently carries.
 */
#include "platform/fb/Transaction.h"

#include "platform/fb/Database.h"
#include "platform/fb/DbError.h"
#include "platform/fb/detail/Handles.h"
#include "platform/fb/detail/ParameterBlock.h"
#include "platform/fb/detail/RawStatement.h"
#include "platform/fb/detail/Status.h"

namespace ovisto::fb {

namespace {

using detail::Quoted;
using detail::Status;

detail::Charset CharsetOf(const detail::TransactionHandle& tx) {
  return tx.database->charset;
}

}  // namespace

Transaction::Transaction(Database& database, TransactionOptions options)
    : handle_(std::make_shared<detail::TransactionHandle>()), options_(options) {
  if (!database.IsConnected()) {
    throw DbError(Quoted("start transaction on", database.ConnectionString()),
                  "database not connected");
  }
  handle_->database = database.Handle();
  Start();
}

// Rolls back this object's own transaction before taking over the other's handle. The moved-from
// shared_ptr is left empty, so that object is inactive and its destructor does nothing.
Transaction& Transaction::operator=(Transaction&& other) noexcept {
  if (this != &other) {
    RollbackQuietly();
    handle_ = std::move(other.handle_);
    options_ = other.options_;
  }
  return *this;
}

Transaction::~Transaction() {
  RollbackQuietly();
}

// Does nothing for a transaction that has ended or was moved from.
void Transaction::RollbackQuietly() noexcept {
  if (!IsActive()) return;
  try {
    Rollback();
  } catch (const DbError&) {  // never throw from clean-up; the server ends it with the attachment
  }
}

// A zero handle means not started or already ended; successful commit and rollback reset it to
// zero.
bool Transaction::IsActive() const {
  return handle_ && handle_->handle != 0;
}

// Read or write access comes from the options. Every transaction is read committed with record
// versions and no wait, and spans only the one database (count 1).
void Transaction::Start() {
  if (IsActive()) return;
  detail::ParameterBlock tpb(isc_tpb_version3);
  tpb.Flag(options_.readOnly ? isc_tpb_read : isc_tpb_write)
      .Flag(isc_tpb_read_committed)
      .Flag(isc_tpb_rec_version)
      .Flag(isc_tpb_nowait);
  Status status;
  isc_start_transaction(status.Get(), &handle_->handle, 1, &handle_->database->handle,
                        static_cast<unsigned short>(tpb.Size()), tpb.Data());
  status.Check([&] { return Quoted("start transaction on", handle_->database->connectionString); },
               CharsetOf(*handle_));
}

void Transaction::Commit() {
  Status status;
  isc_commit_transaction(status.Get(), &handle_->handle);
  status.Check([&] { return Quoted("commit on", handle_->database->connectionString); },
               CharsetOf(*handle_));
}

// Unlike Commit, this leaves the handle nonzero, so IsActive stays true.
void Transaction::CommitRetaining() {
  Status status;
  isc_commit_retaining(status.Get(), &handle_->handle);
  status.Check([&] { return Quoted("commit on", handle_->database->connectionString); },
               CharsetOf(*handle_));
}

void Transaction::Rollback() {
  Status status;
  isc_rollback_transaction(status.Get(), &handle_->handle);
  status.Check([&] { return Quoted("rollback on", handle_->database->connectionString); },
               CharsetOf(*handle_));
}

void Transaction::ExecuteImmediate(std::string_view sql) {
  detail::ExecuteRaw(*handle_, sql);
}

}  // namespace ovisto::fb
