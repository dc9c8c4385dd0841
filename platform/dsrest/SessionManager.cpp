#include "platform/dsrest/SessionManager.h"

#include <openssl/rand.h>

#include <array>
#include <stdexcept>
#include <vector>

namespace ovisto::dsrest {

std::string newSessionId() {
    std::array<unsigned char, 16> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw std::runtime_error("The random generator could not produce a session id");
    }
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string id;
    id.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        id += digits[byte >> 4];
        id += digits[byte & 0x0F];
    }
    return id;
}

SessionManager::SessionManager(std::chrono::milliseconds timeout, SessionObjectFactory factory)
    : timeout_(timeout), factory_(std::move(factory)) {}

SessionManager::~SessionManager() { closeAll(); }

std::shared_ptr<Session> SessionManager::create(Clock::time_point now) {
    for (;;) {
        auto session = std::make_shared<Session>(newSessionId(), factory_);
        session->touch(now);
        std::lock_guard lock(mutex_);
        if (sessions_.emplace(session->id(), session).second) return session;
    }
}

std::shared_ptr<Session> SessionManager::acquire(const std::string& id, Clock::time_point now) {
    std::shared_ptr<Session> ended;  // destroyed after the lock is released
    std::lock_guard lock(mutex_);
    auto found = sessions_.find(id);
    if (found == sessions_.end()) return nullptr;
    if (expired(*found->second, now)) {
        ended = std::move(found->second);
        sessions_.erase(found);
        return nullptr;
    }
    found->second->touch(now);
    return found->second;
}

bool SessionManager::close(const std::string& id) {
    std::shared_ptr<Session> ended;
    std::lock_guard lock(mutex_);
    auto found = sessions_.find(id);
    if (found == sessions_.end()) return false;
    ended = std::move(found->second);
    sessions_.erase(found);
    return true;
}

void SessionManager::closeAll() {
    std::unordered_map<std::string, std::shared_ptr<Session>> ended;
    std::lock_guard lock(mutex_);
    ended.swap(sessions_);
}

std::size_t SessionManager::closeExpired(Clock::time_point now) {
    std::vector<std::shared_ptr<Session>> ended;
    {
        std::lock_guard lock(mutex_);
        for (auto it = sessions_.begin(); it != sessions_.end();) {
            if (expired(*it->second, now)) {
                ended.push_back(std::move(it->second));
                it = sessions_.erase(it);
            } else {
                ++it;
            }
        }
    }
    return ended.size();
}

std::size_t SessionManager::size() const {
    std::lock_guard lock(mutex_);
    return sessions_.size();
}

std::chrono::milliseconds SessionManager::remaining(const Session& session, Clock::time_point now) const {
    auto left = timeout_ - std::chrono::duration_cast<std::chrono::milliseconds>(now - session.lastUse());
    return left.count() > 0 ? left : std::chrono::milliseconds(0);
}

bool SessionManager::expired(const Session& session, Clock::time_point now) const {
    return now - session.lastUse() >= timeout_;
}

}  // namespace ovisto::dsrest
