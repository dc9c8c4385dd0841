/*
 * Supplies the fixtures the server tests share. TestMethods is the per-session object whose member
 * functions are registered as methods; its static live counter rises in each constructor and falls
 * in each destructor. SlowGate is a static gate that holds calls to Slow until it is opened.
 * TestMethodRegistry registers member functions, whose kinds are deduced, together with lambdas
 * that carry explicit specs. TestSettings and StartTestServer build a started loopback server
 * whose factory gives each session its own TestMethods.
 */
#include "tests/platform/dsrest/TestServer.h"

#include <stdexcept>

#include "tests/support/LoopbackServer.h"

namespace ovisto::dsrest {

// Atomic because server threads create and destroy session objects while tests read the count.
std::atomic<int> TestMethods::live{0};

TestMethods::TestMethods(Session& session) : session_(session) {
  ++live;
}
TestMethods::~TestMethods() {
  --live;
}

nlohmann::ordered_json TestMethods::Select(int id, const std::string& usDatos) {
  return {{"id", id}, {"usDatos", usDatos}};
}

// Writes lowercase "login", a key distinct from Remember's "LOGIN", and appends "!" to the var
// parameter, so its value comes back changed.
nlohmann::ordered_json TestMethods::GetUserSession(int id, std::string& error) {
  session_.Set("login", "XNFNSIAI");
  session_.Set("id", std::to_string(id));
  error += "!";
  return {{"sid", session_.Id()}};
}

bool TestMethods::Conectado() const {
  return true;
}

std::string TestMethods::Remember(const std::string& login) {
  session_.Set("LOGIN", login);
  return login;
}

std::string TestMethods::Recall() {
  return session_.Value("LOGIN") + "|" + session_.Value("login") + "|" + session_.ClientAddress();
}

std::mutex SlowGate::mutex_;
std::condition_variable SlowGate::changed_;
// The gate starts open, so Slow returns at once unless a test calls Close first.
bool SlowGate::open_ = true;
int SlowGate::held_ = 0;

void SlowGate::Close() {
  const std::lock_guard lock(mutex_);
  open_ = false;
}

void SlowGate::Open() {
  const std::lock_guard lock(mutex_);
  open_ = true;
  changed_.notify_all();
}

bool SlowGate::WaitHeld(int calls) {
  std::unique_lock lock(mutex_);
  // Returns false if fewer than calls are held once 10 s have passed.
  return changed_.wait_for(lock, std::chrono::seconds(10), [calls] { return held_ >= calls; });
}

void SlowGate::Pass() {
  std::unique_lock lock(mutex_);
  // Counts itself held and notifies before waiting, so WaitHeld sees it; held_ drops again only
  // after the gate opens.
  ++held_;
  changed_.notify_all();
  changed_.wait(lock, [] { return open_; });
  --held_;
}

MethodRegistry TestMethodRegistry() {
  MethodRegistry methods;
  // Add returns the registry, so these calls chain; each method's kinds come from its member
  // function's signature.
  methods.Add("Select", &TestMethods::Select)
      .Add("GetUserSession", &TestMethods::GetUserSession)
      .Add("Conectado", &TestMethods::Conectado)
      .Add("Remember", &TestMethods::Remember)
      .Add("Recall", &TestMethods::Recall);

  methods.Add({"Echo", {ParamKind::Text}, ReturnKind::Text},
              [](CallContext& call) -> MethodResult { return call.Text(0); });
  methods.Add({"Pair", {ParamKind::Text, ParamKind::Text}, ReturnKind::Json},
              [](CallContext& call) -> MethodResult {
                return nlohmann::ordered_json::array({call.Text(0), call.Text(1)});
              });
  methods.Add({"Parse", {ParamKind::Text}, ReturnKind::Json},
              [](CallContext& call) -> MethodResult {
                return nlohmann::ordered_json::parse(call.Text(0));
              });
  methods.Add({"WithOut", {ParamKind::Text, ParamKind::TextOut}, ReturnKind::Boolean},
              [](CallContext& call) -> MethodResult {
                call.Out(1) = call.Text(0) + "-out";
                return true;
              });
  methods.Add({"Nothing", {}, ReturnKind::None}, [](CallContext&) -> MethodResult { return {}; });
  methods.Add({"Fail", {}, ReturnKind::Json}, [](CallContext&) -> MethodResult {
    throw std::runtime_error("Fallo de prueba: a\xC3\xB1o");
  });
  // The fourth field makes OnLine run inline, which is how it answers while every worker is held.
  methods.Add({"OnLine", {}, ReturnKind::Text, true},
              [](CallContext&) -> MethodResult { return std::string("activo"); });
  methods.Add({"Slow", {}, ReturnKind::Boolean}, [](CallContext&) -> MethodResult {
    SlowGate::Pass();
    return true;
  });
  // A login: with "ok" it writes LOGIN and the session goes on under a new id.
  methods.Add({"LogIn", {ParamKind::Text}, ReturnKind::Text},
              [](CallContext& call) -> MethodResult {
                // RenewSessionIf runs the callback on the current session, and a true result moves
                // it to a new id. Id is read afterwards, so a successful login returns the new id.
                call.RenewSessionIf([&](Session& session) {
                  if (call.Text(0) != "ok") return false;
                  session.Set("LOGIN", "Ana");
                  return true;
                });
                return call.Session().Id();
              });
  methods.Add({"Liar", {}, ReturnKind::Boolean},
              [](CallContext&) -> MethodResult { return std::string("not a boolean"); });
  return methods;
}

ServerSettings TestSettings() {
  ServerSettings settings = testing::LoopbackServerSettings(8);
  // Four workers, with the idle timeout high enough that no test's connection times out unless the
  // test lowers it.
  settings.workers = 4;
  settings.idleTimeout = std::chrono::seconds(10);
  return settings;
}

std::unique_ptr<Server> StartTestServer(ServerSettings settings) {
  auto server = std::make_unique<Server>(
      std::move(settings), TestMethodRegistry(),
      [](Session& session) { return std::make_unique<TestMethods>(session); });
  // Start throws on failure, so the exception leaves this function and the unique_ptr destroys the
  // server.
  server->Start();
  return server;
}

}  // namespace ovisto::dsrest
