#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/fb/Database.h"
#include "platform/fb/Transaction.h"
#include "tests/support/SuiteDatabase.h"

namespace ovisto::testing {

// A fresh database with the system tables, made once per test suite. Every test works in its
// own transaction, rolled back at its end, so each test starts from empty tables.
class SystemTablesTest : public SuiteDatabase<SystemTablesTest> {
 public:
  // The system database's own creation script and the structure its upgrade adds (room for
  // password hashes), as the service leaves the tables.
  static std::string Script();

 protected:
  void SetUp() override;
  void TearDown() override;

  fb::Transaction& Tx() { return *transaction_; }
  // Runs one statement without parameters in the test's transaction.
  void Run(std::string_view sql);
  // The one value of a one-row, one-column SELECT; no value for NULL.
  std::optional<std::string> Scalar(std::string_view sql);
  std::int64_t Count(std::string_view table);

 private:
  fb::Database database_;
  std::optional<fb::Transaction> transaction_;
};

}  // namespace ovisto::testing
