#pragma once
// The live sessions of a server: creation with random ids, look-up that also renews the session,
// expiry after a time without requests, renewal of a session's id, closing.
//
// Memory stays bounded under requests that name no session (each makes one): at most
// `maxUnauthenticated` sessions without a login live at once. Beyond that the least recently
// used of them ends, a session that holds no key first (the client address key does not count),
// then one that holds keys; a logged-in session (one holding the login key) is never ended to
// make room. Expiry takes the least recently used sessions first and holds the table's lock only
// for small batches, so requests go on while it runs.
//
// Threads: every member may be called from any thread. The table's lock is taken before a
// session's own lock, never after it.

#include <chrono>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/dsrest/Session.h"

namespace ovisto::dsrest {

// A new random session id: 128 bits from OpenSSL's generator as 32 hex digits.
std::string NewSessionId();

struct SessionLimits {
  std::size_t maxUnauthenticated = 1000;  // live sessions without a login (at least 1)
  std::string loginKey = "LOGIN";         // a session holding it is logged in
  std::string addressKey = "IP";          // every session's client address: not a key that counts
};

class SessionManager {
 public:
  using Clock = Session::Clock;

  SessionManager(std::chrono::milliseconds timeout, SessionObjectFactory factory,
                 SessionLimits limits = {});
  ~SessionManager();
  SessionManager(const SessionManager&) = delete;
  SessionManager& operator=(const SessionManager&) = delete;

  // A new session; ends the least recently used session without a login when there are too many.
  std::shared_ptr<Session> Create(Clock::time_point now = Clock::now());

  // The live session with this id, renewed (last use := now); null when the id
  // is unknown or the session has expired (an expired session is ended here).
  std::shared_ptr<Session> Acquire(const std::string& id, Clock::time_point now = Clock::now());

  // Renewal of a session's id in two steps: Fork makes a session with a new id holding a copy of
  // `session`'s keys, which no look-up finds yet; Adopt makes it live in place of `old`, whose id
  // is unknown from then on.
  std::shared_ptr<Session> Fork(const Session& session);
  void Adopt(const std::shared_ptr<Session>& old, const std::shared_ptr<Session>& renewed,
             Clock::time_point now = Clock::now());

  bool Close(const std::string& id);
  void CloseAll();
  std::size_t CloseExpired(Clock::time_point now = Clock::now());

  std::size_t Size() const;
  std::chrono::milliseconds Timeout() const noexcept { return timeout_; }
  const SessionLimits& Limits() const noexcept { return limits_; }
  std::chrono::milliseconds Remaining(const Session& session,
                                      Clock::time_point now = Clock::now()) const;

 private:
  // Eviction order: sessions holding no key go first, logged-in ones never.
  enum class Kind { Bare = 0, Keyed = 1, LoggedIn = 2 };
  using Order = std::list<std::shared_ptr<Session>>;  // most recently used first
  struct Entry {
    Kind kind;
    Order::iterator position;
  };

  Kind KindOf(const Session& session) const;
  std::string UnusedId() const;  // under the lock
  // Files the session first in the order of its kind; under the lock.
  void Insert(std::shared_ptr<Session> session);
  void MoveToFront(Entry& entry, const Session& session);
  // Removes the entry's session from the table; returns it. Under the lock.
  std::shared_ptr<Session> Remove(std::unordered_map<std::string, Entry>::iterator entry);
  // Ends sessions without a login until there is room for one more; under the lock.
  void MakeRoom(std::vector<std::shared_ptr<Session>>& ended);
  bool Expired(const Session& session, Clock::time_point now) const;

  const std::chrono::milliseconds timeout_;
  const SessionObjectFactory factory_;
  const SessionLimits limits_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Entry> sessions_;
  Order orders_[3];  // by Kind
};

}  // namespace ovisto::dsrest
