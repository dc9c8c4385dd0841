#pragma once

// The update service on 127.0.0.1 for the updater's tests: a server of our REST layer with the
// class TTOLU and its methods IsAlive, GetDatosAPP, GetActualizaciones, GetActualizaciones2 and
// InsertLOG answering what the test sets, and an HTTPS file host on the same address for the
// installers and release notes. CaFile() trusts both. The test's methods and the server's
// threads may use it at once.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/dsrest/Server.h"
#include "tests/support/LoopbackHttpsHost.h"

namespace ovisto::console::testing {

struct UsageRecord {
  std::string hostName;
  std::string system;
  std::string text;
  std::int64_t number = 0;
};

// Comma text of name=value items, an item quoted when it holds a blank, a comma or a quote.
std::string CommaTextOf(const std::vector<std::pair<std::string, std::string>>& items);

class UpdateServiceDouble {
 public:
  explicit UpdateServiceDouble(const std::filesystem::path& workFolder);
  ~UpdateServiceDouble();

  // What a method answers (its text), or the failure it raises (an empty answer otherwise).
  void Answer(const std::string& method, std::string text);
  void Fail(const std::string& method, std::string message);
  void SetAlive(bool alive);

  int Calls(const std::string& method) const;
  std::vector<UsageRecord> UsageRecords() const;
  std::vector<std::int64_t> CustomerNumbers() const;

  std::uint16_t Port() const { return server_->Port(); }
  // Stops the server (every connection dropped) and starts it again on a new port.
  void Restart();

  ovisto::testing::LoopbackHttpsHost& Files() { return files_; }
  const ovisto::testing::LoopbackHttpsHost& Files() const { return files_; }
  const std::filesystem::path& CaFile() const { return caFile_; }

  // "tolu.ini" in `folder` pointing at this double, with `more` lines appended to "[Server]".
  void WriteToluIni(const std::filesystem::path& folder, const std::string& more = "") const;

  struct State;  // what the methods answer and received, shared with the server's threads

 private:
  std::shared_ptr<State> state_;
  ovisto::testing::LoopbackHttpsHost files_;
  std::filesystem::path caFile_;
  std::unique_ptr<dsrest::Server> server_;
};

}  // namespace ovisto::console::testing
