#pragma once
// One client session: id, key/value store, client address, last use and the
// application's per-session object. Shared between the request threads of the
// session; every member is safe to call concurrently.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace ovisto::dsrest {

class Session;

// Base of the application's per-session object (the "server methods" instance).
// It is created at the session's first method call and destroyed with the session.
// Calls of one session may run at the same time on several connections, so the
// object must guard whatever state it keeps between calls.
class SessionObject {
 public:
  virtual ~SessionObject() = default;
};

using SessionObjectFactory = std::function<std::unique_ptr<SessionObject>(Session&)>;

class Session {
 public:
  using Clock = std::chrono::steady_clock;

  Session(std::string id, SessionObjectFactory factory);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const std::string& Id() const noexcept { return id_; }

  // Key/value store; keys are case-sensitive.
  std::optional<std::string> Get(const std::string& key) const;
  std::string Value(const std::string& key) const;  // empty text when the key is absent
  bool Contains(const std::string& key) const;
  void Set(const std::string& key, std::string value);
  void Erase(const std::string& key);
  // True when the store holds a key other than `key`.
  bool HasKeyOtherThan(const std::string& key) const;
  // Takes a copy of the other session's keys and client address (a renewed session).
  void CopyKeysFrom(const Session& other);

  std::string ClientAddress() const;
  void SetClientAddress(std::string address);

  Clock::time_point LastUse() const;
  void Touch(Clock::time_point now = Clock::now());

  // The application's object, made by the factory on first use. Throws
  // std::logic_error when no factory was registered or T is not its type.
  SessionObject& Object();
  // Makes the application's object at the session's first method call, as every session
  // has one from then on; nothing when no factory is registered.
  void EnsureObject();
  template <class T>
  T& Object() {
    if (auto* typed = dynamic_cast<T*>(&Object())) return *typed;
    throw std::logic_error(std::string("The session object is not of type ") + typeid(T).name());
  }

 private:
  const std::string id_;
  const SessionObjectFactory factory_;
  mutable std::mutex mutex_;
  std::map<std::string, std::string> values_;
  std::string clientAddress_;
  Clock::time_point lastUse_;
  std::mutex objectMutex_;
  std::unique_ptr<SessionObject> object_;
};

}  // namespace ovisto::dsrest
