/*
 * Keeps live sessions in a hash table by id and, for each kind, in a list ordered from most to
 * least recently used. Each entry stores its kind and list position, so a use moves it to the
 * front without a search. Create and Adopt evict from the back of the Bare list, then the Keyed
 * list, and expiry scans the back of every list. Sessions taken out go into locals declared before
 * the lock guard, so they and their per-session objects are destroyed after the table's lock is
 * released.
 */
#include "platform/dsrest/SessionManager.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include <openssl/rand.h>

namespace ovisto::dsrest {

namespace {

// Sessions ended per hold of the table's lock while expiring.
constexpr std::size_t kExpiryBatch = 256;

}  // namespace

std::string NewSessionId() {
  std::array<unsigned char, 16> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    throw std::runtime_error("The random generator could not produce a session id");
  }
  // Each byte becomes two hex digits, high nibble first: 0xA7 gives "A7", so 16 bytes give 32
  // characters.
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string id;
  id.reserve(bytes.size() * 2);
  for (unsigned char byte : bytes) {
    id += kDigits[byte >> 4];
    id += kDigits[byte & 0x0F];
  }
  return id;
}

SessionManager::SessionManager(std::chrono::milliseconds timeout, SessionObjectFactory factory,
                               SessionLimits limits)
    : timeout_(timeout), factory_(std::move(factory)), limits_(std::move(limits)) {}

SessionManager::~SessionManager() {
  CloseAll();
}

SessionManager::Kind SessionManager::KindOf(const Session& session) const {
  if (session.Contains(limits_.loginKey)) return Kind::LoggedIn;
  return session.HasKeyOtherThan(limits_.addressKey) ? Kind::Keyed : Kind::Bare;
}

std::string SessionManager::UnusedId() const {
  // Retries when an id collides with a live one. The caller's lock on the table keeps a concurrent
  // Create from taking the same id in between.
  for (;;) {
    std::string id = NewSessionId();
    if (sessions_.count(id) == 0) return id;
  }
}

void SessionManager::Insert(std::shared_ptr<Session> session) {
  const Kind kind = KindOf(*session);
  Order& order = orders_[static_cast<int>(kind)];
  order.push_front(session);
  sessions_.emplace(session->Id(), Entry{kind, order.begin()});
}

void SessionManager::MoveToFront(Entry& entry, const Session& session) {
  const Kind kind = KindOf(session);
  Order& to = orders_[static_cast<int>(kind)];
  // The kind is read again, because keys set since the last use may belong in another list; the
  // splice keeps the moved iterator valid.
  to.splice(to.begin(), orders_[static_cast<int>(entry.kind)], entry.position);
  entry.kind = kind;
  entry.position = to.begin();
}

std::shared_ptr<Session> SessionManager::Remove(
    std::unordered_map<std::string, Entry>::iterator entry) {
  Order& order = orders_[static_cast<int>(entry->second.kind)];
  // Moved out before the erase, so the caller keeps the session and decides where it is destroyed.
  std::shared_ptr<Session> session = std::move(*entry->second.position);
  order.erase(entry->second.position);
  sessions_.erase(entry);
  return session;
}

void SessionManager::MakeRoom(std::vector<std::shared_ptr<Session>>& ended) {
  // Stops once fewer than limit unauthenticated sessions remain, which leaves room for the one
  // about to be added. With a limit of 1000 and 1000 live, one ends and 999 remain.
  const std::size_t limit = std::max<std::size_t>(limits_.maxUnauthenticated, 1);
  for (const Kind kind : {Kind::Bare, Kind::Keyed}) {
    Order& order = orders_[static_cast<int>(kind)];
    while (!order.empty() && orders_[0].size() + orders_[1].size() >= limit) {
      // A session files under its kind when it is used; keys written since may have moved it on.
      const std::shared_ptr<Session>& oldest = order.back();
      auto entry = sessions_.find(oldest->Id());
      if (const Kind now = KindOf(*oldest); now != kind) {
        Order& to = orders_[static_cast<int>(now)];
        // Filed at the back as the oldest of its new list. A session now logged in stops counting,
        // and a Bare one that became Keyed is met again in the Keyed pass.
        to.splice(to.end(), order, entry->second.position);
        entry->second.kind = now;
        continue;
      }
      ended.push_back(Remove(entry));
    }
  }
}

std::shared_ptr<Session> SessionManager::Create(Clock::time_point now) {
  std::vector<std::shared_ptr<Session>> ended;  // destroyed after the lock is released
  std::lock_guard lock(mutex_);
  MakeRoom(ended);
  auto session = std::make_shared<Session>(UnusedId(), factory_);
  session->Touch(now);
  Insert(session);
  return session;
}

std::shared_ptr<Session> SessionManager::Acquire(const std::string& id, Clock::time_point now) {
  std::shared_ptr<Session> ended;  // destroyed after the lock is released
  std::lock_guard lock(mutex_);
  auto found = sessions_.find(id);
  if (found == sessions_.end()) return nullptr;
  std::shared_ptr<Session> session = *found->second.position;
  // Expiry is checked here as well, so a session past its timeout is never handed out, even before
  // CloseExpired runs.
  if (Expired(*session, now)) {
    ended = Remove(found);
    return nullptr;
  }
  session->Touch(now);
  MoveToFront(found->second, *session);
  return session;
}

std::shared_ptr<Session> SessionManager::Fork(const Session& session) {
  std::string id;
  {
    std::lock_guard lock(mutex_);
    // Only the id needs the table's lock. The copy takes just the sessions' own locks, and the new
    // session stays out of the table until Adopt.
    id = UnusedId();
  }
  auto renewed = std::make_shared<Session>(std::move(id), factory_);
  renewed->CopyKeysFrom(session);
  return renewed;
}

void SessionManager::Adopt(const std::shared_ptr<Session>& old,
                           const std::shared_ptr<Session>& renewed, Clock::time_point now) {
  std::shared_ptr<Session> ended;
  std::vector<std::shared_ptr<Session>> evicted;
  std::lock_guard lock(mutex_);
  if (auto found = sessions_.find(old->Id());
      found != sessions_.end() && *found->second.position == old) {
    ended = Remove(found);
  }
  if (sessions_.count(renewed->Id()) != 0) return;  // adopted already
  renewed->Touch(now);
  // A logged-in session never triggers eviction, so it is added even beyond the unauthenticated
  // limit.
  if (KindOf(*renewed) != Kind::LoggedIn) MakeRoom(evicted);
  Insert(renewed);
}

bool SessionManager::Close(const std::string& id) {
  std::shared_ptr<Session> ended;
  std::lock_guard lock(mutex_);
  auto found = sessions_.find(id);
  if (found == sessions_.end()) return false;
  ended = Remove(found);
  return true;
}

void SessionManager::CloseAll() {
  std::unordered_map<std::string, Entry> table;
  Order orders[3];
  std::lock_guard lock(mutex_);
  table.swap(sessions_);
  for (int i = 0; i < 3; ++i) orders[i].swap(orders_[i]);
}

std::size_t SessionManager::CloseExpired(Clock::time_point now) {
  std::size_t count = 0;
  for (;;) {
    std::vector<std::shared_ptr<Session>> ended;  // destroyed without the lock
    {
      std::lock_guard lock(mutex_);
      for (Order& order : orders_) {
        while (!order.empty() && ended.size() < kExpiryBatch && Expired(*order.back(), now))
          ended.push_back(Remove(sessions_.find(order.back()->Id())));
      }
    }
    count += ended.size();
    // A full batch means more sessions may have expired, so the lock is taken again. A short batch
    // means every list ended empty or with a live session at its back.
    if (ended.size() < kExpiryBatch) return count;
  }
}

std::size_t SessionManager::Size() const {
  std::lock_guard lock(mutex_);
  return sessions_.size();
}

std::chrono::milliseconds SessionManager::Remaining(const Session& session,
                                                    Clock::time_point now) const {
  auto left =
      timeout_ - std::chrono::duration_cast<std::chrono::milliseconds>(now - session.LastUse());
  // Clamped at zero: with a 30000 ms timeout and 45000 ms since last use, the difference is -15000
  // and 0 is returned.
  return left.count() > 0 ? left : std::chrono::milliseconds(0);
}

bool SessionManager::Expired(const Session& session, Clock::time_point now) const {
  // At exactly the timeout, the session counts as expired.
  return now - session.LastUse() >= timeout_;
}

}  // namespace ovisto::dsrest
