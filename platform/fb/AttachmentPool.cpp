/*
 * Keeps attachments open between calls in per-database lists and hands them out as leases. Idle
 * attachments sit in idle_, keyed by KeyOf's text and kept oldest first. Take() pops the newest
 * one and starts a transaction on it. A Lease's destructor ends that transaction and passes the
 * attachment to Give(), which keeps it or closes it. The reaper thread, started by the
 * constructor, calls CloseExpired() at intervals, and every path that closes attachments moves
 * them out under mutex_ and closes them after releasing it.
 */
#include "platform/fb/AttachmentPool.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <utility>

#include <ibase.h>

#include "platform/fb/DbError.h"
#include "platform/fb/detail/Handles.h"

namespace ovisto::fb {

namespace {

using Clock = std::chrono::steady_clock;

// Status codes after which an attachment is not reused; every code in kShutdownFailures is also
// listed here, so a shut-down failure always counts as an attachment failure too.
constexpr std::array<std::int64_t, 10> kAttachmentFailures = {
    isc_bad_db_handle, isc_conn_lost,          isc_network_error, isc_net_read_err,
    isc_net_write_err, isc_lost_db_connection, isc_att_shutdown,  isc_shutdown,
    isc_shutinprog,    isc_net_connect_err,
};
constexpr std::array<std::int64_t, 3> kShutdownFailures = {isc_shutdown, isc_shutinprog,
                                                           isc_att_shutdown};

template <std::size_t N>
bool HasAnyCode(const std::exception& error, const std::array<std::int64_t, N>& codes) {
  // An exception other than DbError never matches, whatever its message says.
  const auto* dbError = dynamic_cast<const DbError*>(&error);
  if (dbError == nullptr) return false;
  return std::any_of(codes.begin(), codes.end(),
                     [&](std::int64_t code) { return dbError->HasGdsCode(code); });
}

// Closes attachments outside any lock; a failure to detach is the server's to clean up.
void CloseAll(std::vector<Database>& attachments) noexcept {
  for (auto& attachment : attachments) {
    try {
      attachment.Close();
    } catch (const DbError&) {
    }
  }
  attachments.clear();
}

}  // namespace

bool IsAttachmentFailure(const std::exception& error) {
  return HasAnyCode(error, kAttachmentFailures);
}

bool IsShutdownFailure(const std::exception& error) {
  return HasAnyCode(error, kShutdownFailures);
}

AttachmentPool::AttachmentPool(AttachmentPoolSettings settings) : settings_(settings) {
  reaper_ = std::thread([this] { Reap(); });
}

AttachmentPool::~AttachmentPool() {
  {
    const std::lock_guard lock(mutex_);
    // Set under the lock so Reap() cannot miss it between its check and its wait; from here on
    // Give() closes every attachment handed back instead of keeping it.
    stopping_ = true;
  }
  wake_.notify_all();
  reaper_.join();
  CloseIdle();
}

AttachmentPool::Key AttachmentPool::KeyOf(const std::string& connectionString,
                                          const ConnectionSettings& settings) {
  // NUL cannot occur in any of these texts: it separates them unambiguously.
  std::string key = connectionString;
  // Example: connection "db", user "U", password "P", charset "UTF8", no role and a 5 s time-out
  // give "db\0U\0P\0UTF8\0\05"; no role and an empty role give the same key.
  for (const std::string* part : {&settings.user, &settings.password, &settings.charset}) {
    key += '\0';
    key += *part;
  }
  key += '\0';
  if (settings.role) key += *settings.role;
  key += '\0';
  key += std::to_string(settings.connectTimeout.count());
  return key;
}

AttachmentPool::Lease AttachmentPool::Take(const std::string& connectionString,
                                           const ConnectionSettings& settings,
                                           TransactionOptions options) {
  const Key key = KeyOf(connectionString, settings);
  for (;;) {
    Database attachment;
    {
      const std::lock_guard lock(mutex_);
      auto found = idle_.find(key);
      if (found == idle_.end()) break;
      // back() is the attachment returned most recently, since Give() appends.
      attachment = std::move(found->second.back().attachment);
      found->second.pop_back();
      // An emptied list is erased, so a missing key always means no idle attachment.
      if (found->second.empty()) idle_.erase(found);
    }
    try {
      // Started outside the lock, so a slow server for this database does not block other callers.
      fb::Transaction transaction(attachment, options);
      return Lease(*this, key, std::move(attachment), std::move(transaction));
    } catch (const DbError& error) {
      // Any other failure propagates, and the attachment is closed by its destructor while
      // unwinding.
      if (!IsAttachmentFailure(error)) throw;
      // A lost or killed attachment: closed (its destructor), and the next one is tried.
      if (IsShutdownFailure(error)) Give(key, std::move(attachment), true, true);
    }
  }
  // Reached only when no idle attachment is left for the key; a DbError from attaching or from
  // starting the transaction leaves Take(), and a new attachment is then closed by its destructor.
  Database attachment = Database::Attach(connectionString, settings);
  fb::Transaction transaction(attachment, options);
  return Lease(*this, key, std::move(attachment), std::move(transaction));
}

// Example: with keptPerDatabase 8 and 8 already idle for the key, the returned attachment is
// closed. With 0, every one is closed; the explicit zero test covers this, because no list then
// exists for `full` to see.
void AttachmentPool::Give(const Key& key, Database attachment, bool broken, bool shutdown) {
  std::vector<Database> closing;
  {
    const std::lock_guard lock(mutex_);
    auto found = idle_.find(key);
    // A shut-down drains the whole list, and found is reset so `full` treats the key as having
    // none.
    if (shutdown && found != idle_.end()) {
      for (auto& idle : found->second) closing.push_back(std::move(idle.attachment));
      idle_.erase(found);
      found = idle_.end();
    }
    const bool full = found != idle_.end() && found->second.size() >= settings_.keptPerDatabase;
    if (broken || full || settings_.keptPerDatabase == 0 || !attachment.IsConnected() ||
        stopping_) {
      closing.push_back(std::move(attachment));
    } else {
      // The time is taken under the lock and appended, so each list stays ordered by `since`,
      // which CloseExpired() relies on.
      idle_[key].push_back({std::move(attachment), Clock::now()});
    }
  }
  CloseAll(closing);
}

void AttachmentPool::CloseIdle() {
  std::vector<Database> closing;
  {
    const std::lock_guard lock(mutex_);
    for (auto& [key, list] : idle_) {
      for (auto& idle : list) closing.push_back(std::move(idle.attachment));
    }
    idle_.clear();
  }
  CloseAll(closing);
}

std::size_t AttachmentPool::IdleCount() const {
  const std::lock_guard lock(mutex_);
  std::size_t count = 0;
  for (const auto& [key, list] : idle_) count += list.size();
  return count;
}

void AttachmentPool::CloseExpired() {
  std::vector<Database> closing;
  {
    const std::lock_guard lock(mutex_);
    // Each list is oldest first, so the expired entries form a prefix. Example: idleTimeout 60 s,
    // now at 100 s, entries idle since 30, 45 and 50 s: the limit is 40 s, so the first is closed
    // and the other two are kept.
    const auto limit = Clock::now() - settings_.idleTimeout;
    for (auto it = idle_.begin(); it != idle_.end();) {
      auto& list = it->second;  // oldest first
      const auto firstKept = std::find_if(list.begin(), list.end(),
                                          [&](const Idle& idle) { return idle.since > limit; });
      for (auto expired = list.begin(); expired != firstKept; ++expired)
        closing.push_back(std::move(expired->attachment));
      list.erase(list.begin(), firstKept);
      // Emptied lists are erased, keeping Take()'s rule that a present key holds at least one
      // attachment.
      it = list.empty() ? idle_.erase(it) : std::next(it);
    }
  }
  CloseAll(closing);
}

void AttachmentPool::Reap() {
  // Example: an idleTimeout of 60 s gives a 15 s period; 20 ms would give 5 ms, which is raised to
  // 10 ms. An attachment can therefore stay open up to about idleTimeout plus one period.
  const auto period =
      std::max<std::chrono::milliseconds>(settings_.idleTimeout / 4, std::chrono::milliseconds(10));
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    // Wakes after the period, on the destructor's notify, or spuriously; an early wake only runs
    // CloseExpired() sooner.
    wake_.wait_for(lock, period);
    if (stopping_) break;
    // CloseExpired() takes mutex_ itself, so the lock is dropped around it.
    lock.unlock();
    CloseExpired();
    lock.lock();
  }
}

AttachmentPool::Lease::Lease(AttachmentPool& pool, Key key, Database attachment,
                             fb::Transaction transaction)
    : pool_(&pool),
      key_(std::move(key)),
      attachment_(std::move(attachment)),
      transaction_(std::move(transaction)) {}

// The source's pool_ becomes null, so its destructor gives nothing back.
AttachmentPool::Lease::Lease(Lease&& other) noexcept
    : pool_(std::exchange(other.pool_, nullptr)),
      key_(std::move(other.key_)),
      attachment_(std::move(other.attachment_)),
      transaction_(std::move(other.transaction_)),
      broken_(other.broken_),
      shutdown_(other.shutdown_) {}

AttachmentPool::Lease::~Lease() {
  if (pool_ == nullptr) return;
  if (transaction_.IsActive()) {
    try {
      transaction_.Rollback();
    } catch (const DbError& error) {
      NoteFailure(error);
      broken_ = true;  // a transaction that cannot end must not travel to the next call
    }
  }
  // Anything still holding the attachment (a statement, a transaction of the caller's own)
  // keeps it from going back.
  // (The attachment itself and the lease's transaction hold it twice.)
  if (attachment_.Handle().use_count() > 2) broken_ = true;
  pool_->Give(key_, std::move(attachment_), broken_, shutdown_);
}

void AttachmentPool::Lease::NoteFailure(const std::exception& error) {
  // A shut-down error sets both flags, since every shut-down code is also an attachment-failure
  // code.
  if (IsAttachmentFailure(error)) broken_ = true;
  if (IsShutdownFailure(error)) shutdown_ = true;
}

}  // namespace ovisto::fb
