/*
 * Holds one session's key/value store, client address and last-use time under mutex_, and builds
 * the application's per-session object on first request under a separate objectMutex_. With two
 * locks, the factory can call Get or Set on the session it receives while Object() still holds
 * objectMutex_.
 */
#include "platform/dsrest/Session.h"

namespace ovisto::dsrest {

Session::Session(std::string id, SessionObjectFactory factory)
    : id_(std::move(id)), factory_(std::move(factory)), lastUse_(Clock::now()) {}

Session::~Session() {
  // The object may still look at the session while it goes away.
  object_.reset();
}

std::optional<std::string> Session::Get(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

std::string Session::Value(const std::string& key) const {
  return Get(key).value_or(std::string());
}

bool Session::Contains(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return values_.count(key) != 0;
}

void Session::Set(const std::string& key, std::string value) {
  std::lock_guard lock(mutex_);
  values_[key] = std::move(value);
}

void Session::Erase(const std::string& key) {
  std::lock_guard lock(mutex_);
  values_.erase(key);
}

bool Session::HasKeyOtherThan(const std::string& key) const {
  std::lock_guard lock(mutex_);
  // Counts every key except the one named. With key IP, {IP} gives 1 > 1, which is false; {IP, X}
  // gives 2 > 1, which is true; an empty store gives false.
  return values_.size() > values_.count(key);
}

// Copies under the other session's lock and releases it before taking this one's, so two session
// locks are never held together. The copy replaces every current key rather than merging.
void Session::CopyKeysFrom(const Session& other) {
  std::map<std::string, std::string> values;
  std::string address;
  {
    std::lock_guard lock(other.mutex_);
    values = other.values_;
    address = other.clientAddress_;
  }
  std::lock_guard lock(mutex_);
  values_ = std::move(values);
  clientAddress_ = std::move(address);
}

std::string Session::ClientAddress() const {
  std::lock_guard lock(mutex_);
  return clientAddress_;
}

void Session::SetClientAddress(std::string address) {
  std::lock_guard lock(mutex_);
  clientAddress_ = std::move(address);
}

Session::Clock::time_point Session::LastUse() const {
  std::lock_guard lock(mutex_);
  return lastUse_;
}

void Session::Touch(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  lastUse_ = now;
}

SessionObject& Session::Object() {
  std::lock_guard lock(objectMutex_);
  if (!object_) {
    if (!factory_) throw std::logic_error("No session object factory is registered");
    object_ = factory_(*this);
    // A null result throws and leaves object_ empty, so the next call runs the factory again.
    if (!object_) throw std::logic_error("The session object factory returned no object");
  }
  return *object_;
}

void Session::EnsureObject() {
  if (factory_) Object();
}

}  // namespace ovisto::dsrest
