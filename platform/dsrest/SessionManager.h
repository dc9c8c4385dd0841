#pragma once
// The live sessions of a server: creation with random ids, look-up that also
// renews the session, expiry after a time without requests, closing.

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/dsrest/Session.h"

namespace ovisto::dsrest {

// A new random session id: 128 bits from OpenSSL's generator as 32 hex digits.
std::string NewSessionId();

class SessionManager {
 public:
  using Clock = Session::Clock;

  SessionManager(std::chrono::milliseconds timeout, SessionObjectFactory factory);
  ~SessionManager();
  SessionManager(const SessionManager&) = delete;
  SessionManager& operator=(const SessionManager&) = delete;

  std::shared_ptr<Session> Create(Clock::time_point now = Clock::now());

  // The live session with this id, renewed (last use := now); null when the id
  // is unknown or the session has expired (an expired session is ended here).
  std::shared_ptr<Session> Acquire(const std::string& id, Clock::time_point now = Clock::now());

  bool Close(const std::string& id);
  void CloseAll();
  std::size_t CloseExpired(Clock::time_point now = Clock::now());

  std::size_t Size() const;
  std::chrono::milliseconds Timeout() const noexcept { return timeout_; }
  std::chrono::milliseconds Remaining(const Session& session,
                                      Clock::time_point now = Clock::now()) const;

 private:
  bool Expired(const Session& session, Clock::time_point now) const;

  const std::chrono::milliseconds timeout_;
  const SessionObjectFactory factory_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<Session>> sessions_;
};

}  // namespace ovisto::dsrest
