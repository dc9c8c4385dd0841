#pragma once

#include <memory>
#include <string_view>

namespace ovisto::fb {

class Database;

namespace detail {
struct TransactionHandle;
}

// Every transaction is read committed, record version, no wait: a lock conflict fails at once.
struct TransactionOptions {
  bool readOnly = false;
};

// Started on construction; rolled back on destruction unless committed or rolled back before.
// After Commit() or Rollback() it may be started again with Start().
class Transaction {
 public:
  explicit Transaction(Database& database, TransactionOptions options = {});
  Transaction(Transaction&&) noexcept = default;
  Transaction& operator=(Transaction&& other) noexcept;
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();

  bool IsActive() const;
  void Start();  // does nothing when already active
  void Commit();
  void CommitRetaining();  // commits and stays active with a new snapshot
  void Rollback();

  // Runs one statement as it is: no parameters, no result rows.
  void ExecuteImmediate(std::string_view sql);

  const std::shared_ptr<detail::TransactionHandle>& Handle() const { return handle_; }

 private:
  void RollbackQuietly() noexcept;

  std::shared_ptr<detail::TransactionHandle> handle_;
  TransactionOptions options_;
};

}  // namespace ovisto::fb
