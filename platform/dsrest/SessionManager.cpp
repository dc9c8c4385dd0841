#include "platform/dsrest/SessionManager.h"

#include <array>
#include <stdexcept>
#include <vector>

#include <openssl/rand.h>

namespace ovisto::dsrest {

std::string NewSessionId() {
  std::array<unsigned char, 16> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    throw std::runtime_error("The random generator could not produce a session id");
  }
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string id;
  id.reserve(bytes.size() * 2);
  for (unsigned char byte : bytes) {
    id += kDigits[byte >> 4];
    id += kDigits[byte & 0x0F];
  }
  return id;
}

SessionManager::SessionManager(std::chrono::milliseconds timeout, SessionObjectFactory factory)
    : timeout_(timeout), factory_(std::move(factory)) {}

SessionManager::~SessionManager() {
  CloseAll();
}

std::shared_ptr<Session> SessionManager::Create(Clock::time_point now) {
  for (;;) {
    auto session = std::make_shared<Session>(NewSessionId(), factory_);
    session->Touch(now);
    std::lock_guard lock(mutex_);
    if (sessions_.emplace(session->Id(), session).second) return session;
  }
}

std::shared_ptr<Session> SessionManager::Acquire(const std::string& id, Clock::time_point now) {
  std::shared_ptr<Session> ended;  // destroyed after the lock is released
  std::lock_guard lock(mutex_);
  auto found = sessions_.find(id);
  if (found == sessions_.end()) return nullptr;
  if (Expired(*found->second, now)) {
    ended = std::move(found->second);
    sessions_.erase(found);
    return nullptr;
  }
  found->second->Touch(now);
  return found->second;
}

bool SessionManager::Close(const std::string& id) {
  std::shared_ptr<Session> ended;
  std::lock_guard lock(mutex_);
  auto found = sessions_.find(id);
  if (found == sessions_.end()) return false;
  ended = std::move(found->second);
  sessions_.erase(found);
  return true;
}

void SessionManager::CloseAll() {
  std::unordered_map<std::string, std::shared_ptr<Session>> ended;
  std::lock_guard lock(mutex_);
  ended.swap(sessions_);
}

std::size_t SessionManager::CloseExpired(Clock::time_point now) {
  std::vector<std::shared_ptr<Session>> ended;
  {
    std::lock_guard lock(mutex_);
    for (auto it = sessions_.begin(); it != sessions_.end();) {
      if (Expired(*it->second, now)) {
        ended.push_back(std::move(it->second));
        it = sessions_.erase(it);
      } else {
        ++it;
      }
    }
  }
  return ended.size();
}

std::size_t SessionManager::Size() const {
  std::lock_guard lock(mutex_);
  return sessions_.size();
}

std::chrono::milliseconds SessionManager::Remaining(const Session& session,
                                                    Clock::time_point now) const {
  auto left =
      timeout_ - std::chrono::duration_cast<std::chrono::milliseconds>(now - session.LastUse());
  return left.count() > 0 ? left : std::chrono::milliseconds(0);
}

bool SessionManager::Expired(const Session& session, Clock::time_point now) const {
  return now - session.LastUse() >= timeout_;
}

}  // namespace ovisto::dsrest
