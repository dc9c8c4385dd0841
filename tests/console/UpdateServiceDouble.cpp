/*
 * Runs a loopback REST server whose TTOLU methods answer from a shared State. The test fills that
 * State through Answer, Fail and SetAlive, and reads it back through Calls, UsageRecords and
 * CustomerNumbers. The constructor writes a CA bundle, builds the method registry around a
 * shared_ptr to State, and starts the server; each method lambda holds its own copy of that
 * pointer. Every access to State takes its mutex, since the server's threads run the methods while
 * the test thread configures them. WriteToluIni reads the server's current port, so after Restart
 * it has to be called again for clients to find the new port.
 */
#include "tests/console/UpdateServiceDouble.h"

#include <fstream>
#include <sstream>

#include "tests/support/LoopbackServer.h"
#include "tests/support/TestCertificates.h"

namespace ovisto::console::testing {

struct UpdateServiceDouble::State {
  mutable std::mutex mutex;
  bool alive = true;
  // Method name to answer text; a method without an entry answers empty text, because Take's
  // operator[] inserts one.
  std::map<std::string, std::string> answers;
  // A failure overrides any answer for the same method until Answer erases it.
  std::map<std::string, std::string> failures;
  std::map<std::string, int> calls;
  std::vector<UsageRecord> usage;
  std::vector<std::int64_t> customers;

  // Counts the call and answers its text, or raises its failure.
  std::string Take(const std::string& method) {
    const std::lock_guard lock(mutex);
    // The call is counted before the failure check, so failed calls count too.
    ++calls[method];
    const auto failure = failures.find(method);
    if (failure != failures.end()) throw dsrest::MethodError(failure->second);
    return answers[method];
  }
};

namespace {

std::string Quoted(const std::string& item) {
  // Returns the item unchanged unless it is empty or holds a blank, comma or quote; otherwise it
  // is wrapped in quotes with inner quotes doubled, so a"b becomes "a""b" and an empty item
  // becomes "".
  if (item.find_first_of(" ,\"") == std::string::npos && !item.empty()) return item;
  std::string quoted = "\"";
  for (const char c : item) {
    quoted.push_back(c);
    if (c == '"') quoted.push_back('"');
  }
  return quoted + "\"";
}

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  std::ostringstream text;
  text << stream.rdbuf();
  return text.str();
}

dsrest::MethodRegistry Methods(const std::shared_ptr<UpdateServiceDouble::State>& state) {
  using dsrest::CallContext;
  using dsrest::MethodResult;
  using dsrest::ParamKind;
  using dsrest::ReturnKind;
  dsrest::MethodRegistry methods;
  // IsAlive bypasses Take: it answers a boolean from alive, counts its call even when down, and
  // then throws "fuera de servicio".
  methods.Add({"IsAlive", {}, ReturnKind::Boolean}, [state](CallContext&) -> MethodResult {
    const std::lock_guard lock(state->mutex);
    ++state->calls["IsAlive"];
    if (!state->alive) throw dsrest::MethodError("fuera de servicio");
    return true;
  });
  // One handler shape for both text methods; each lambda keeps its own copy of the method name for
  // Take.
  for (const char* name : {"GetDatosAPP", "GetActualizaciones"}) {
    methods.Add({name, {ParamKind::Text}, ReturnKind::Text},
                [state, method = std::string(name)](CallContext&) -> MethodResult {
                  return state->Take(method);
                });
  }
  methods.Add({"GetActualizaciones2", {ParamKind::Text, ParamKind::Integer}, ReturnKind::Text},
              [state](CallContext& call) -> MethodResult {
                {
                  const std::lock_guard lock(state->mutex);
                  state->customers.push_back(call.Integer(1));
                }
                return state->Take("GetActualizaciones2");
              });
  methods.Add({"InsertLOG",
               {ParamKind::Text, ParamKind::Text, ParamKind::Text, ParamKind::Integer},
               ReturnKind::Json},
              [state](CallContext& call) -> MethodResult {
                // Take runs first, so a Fail set for InsertLOG throws before anything is recorded;
                // the answer is the record count after appending.
                state->Take("InsertLOG");
                const std::lock_guard lock(state->mutex);
                state->usage.push_back({call.Text(0), call.Text(1), call.Text(2), call.Integer(3)});
                return nlohmann::ordered_json(static_cast<int>(state->usage.size()));
              });
  return methods;
}

dsrest::ServerSettings DoubleSettings() {
  dsrest::ServerSettings settings = ovisto::testing::LoopbackServerSettings(2);
  // The methods are served under the class name TTOLU.
  settings.className = "TTOLU";
  return settings;
}

}  // namespace

// The quoting covers the whole name=value pair: {{"fecha","13/12/2026 10:20:30"},{"major","9"}}
// gives "fecha=13/12/2026 10:20:30",major=9 with the first pair in quotes.
std::string CommaTextOf(const std::vector<std::pair<std::string, std::string>>& items) {
  std::string text;
  for (const auto& [name, value] : items) {
    if (!text.empty()) text += ",";
    text += Quoted(name + "=" + value);
  }
  return text;
}

UpdateServiceDouble::UpdateServiceDouble(const std::filesystem::path& workFolder)
    : state_(std::make_shared<State>()),
      files_(workFolder),
      caFile_(workFolder / "update-service-ca.pem") {
  // The bundle joins the shared test certificate and the file host's CA, so a client given CaFile
  // reaches both the server and the file host.
  std::ofstream(caFile_, std::ios::binary)
      << ReadAll(ovisto::testing::TestCertificates::Shared().certificate) << "\n"
      << ReadAll(files_.CaFile());
  server_ = std::make_unique<dsrest::Server>(DoubleSettings(), Methods(state_),
                                             dsrest::SessionObjectFactory{});
  server_->Start();
}

UpdateServiceDouble::~UpdateServiceDouble() {
  // The server stops before the members go, while state_ and files_ still exist.
  server_->Stop();
}

void UpdateServiceDouble::Answer(const std::string& method, std::string text) {
  const std::lock_guard lock(state_->mutex);
  // Erasing the failure lets a method that failed answer again.
  state_->failures.erase(method);
  state_->answers[method] = std::move(text);
}

void UpdateServiceDouble::Fail(const std::string& method, std::string message) {
  const std::lock_guard lock(state_->mutex);
  state_->failures[method] = std::move(message);
}

void UpdateServiceDouble::SetAlive(bool alive) {
  const std::lock_guard lock(state_->mutex);
  state_->alive = alive;
}

int UpdateServiceDouble::Calls(const std::string& method) const {
  const std::lock_guard lock(state_->mutex);
  const auto found = state_->calls.find(method);
  // An unknown method counts as 0 and is not inserted into the map.
  return found == state_->calls.end() ? 0 : found->second;
}

std::vector<UsageRecord> UpdateServiceDouble::UsageRecords() const {
  const std::lock_guard lock(state_->mutex);
  // The records are copied under the lock, so the caller gets a snapshot.
  return state_->usage;
}

std::vector<std::int64_t> UpdateServiceDouble::CustomerNumbers() const {
  const std::lock_guard lock(state_->mutex);
  return state_->customers;
}

void UpdateServiceDouble::Restart() {
  server_->Stop();
  server_->Start();
}

void UpdateServiceDouble::WriteToluIni(const std::filesystem::path& folder,
                                       const std::string& more) const {
  // Only a [Server] section with HostName and RestPort; more is appended verbatim, so its lines
  // need their own trailing newline.
  std::ofstream(folder / "tolu.ini")
      << "[Server]\nHostName=127.0.0.1\nRestPort=" << server_->Port() << "\n"
      << more;
}

}  // namespace ovisto::console::testing
