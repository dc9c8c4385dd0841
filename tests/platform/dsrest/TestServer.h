#pragma once
// The server the tests talk to: a handful of methods covering every parameter
// and return kind, registered both from member functions of a session object
// and from free code.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/dsrest/Server.h"
#include "tests/support/LoopbackServer.h"

namespace ovisto::dsrest {

using testing::kRest;

// kRest + `path`: the URL of a test method as the tests write it ("Echo/x/").
inline std::string Rest(const std::string& path) {
  return std::string(kRest) + path;
}

class TestMethods : public SessionObject {
 public:
  explicit TestMethods(Session& session);
  ~TestMethods() override;

  nlohmann::ordered_json Select(int id, const std::string& usDatos);
  nlohmann::ordered_json GetUserSession(int id, std::string& error);
  bool Conectado() const;
  std::string Remember(const std::string& login);
  std::string Recall();

  static std::atomic<int> live;  // objects alive now

 private:
  Session& session_;
};

// Holds the calls of the test method "Slow" until opened: a call on a worker that does not end.
class SlowGate {
 public:
  static void Close();
  static void Open();
  // Waits until `calls` calls of "Slow" are held; false after 10 s.
  static bool WaitHeld(int calls);
  static void Pass();  // what "Slow" runs

 private:
  static std::mutex mutex_;
  static std::condition_variable changed_;
  static bool open_;
  static int held_;
};

// Besides the methods above: "OnLine" (text, inline on the network thread), "Slow" (held by
// SlowGate, on the workers) and "LogIn" (renews the session's id when its parameter is "ok").
MethodRegistry TestMethodRegistry();
ServerSettings TestSettings();
std::unique_ptr<Server> StartTestServer(ServerSettings settings = TestSettings());

}  // namespace ovisto::dsrest
