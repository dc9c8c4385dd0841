/*
 * Checks Transaction lifetimes, retaining commits, read-only refusal and update conflicts on a
 * two-row ACCOUNT table. Balance reads in its own read-only transaction, so it shows only
 * committed values. SetBalance writes through whatever transaction it is given and leaves ending
 * it to the caller.
 */
#include <gtest/gtest.h>

#include "platform/fb/DbError.h"
#include "platform/fb/Statement.h"
#include "platform/fb/Transaction.h"
#include "tests/support/SuiteDatabase.h"

namespace ovisto::fb {
namespace {

class TransactionTest : public ovisto::testing::SuiteDatabase<TransactionTest> {
 public:
  static constexpr std::string_view kScript = R"sql(
CREATE TABLE ACCOUNT (ID INTEGER NOT NULL PRIMARY KEY, BALANCE INTEGER);
COMMIT;
INSERT INTO ACCOUNT VALUES (1, 100);
INSERT INTO ACCOUNT VALUES (2, 200);
)sql";

 protected:
  void SetUp() override { database_ = Attach(); }

  std::int64_t Balance(int id) {
    Transaction reader(database_, {.readOnly = true});
    Statement select(reader, "SELECT BALANCE FROM ACCOUNT WHERE ID = :ID");
    select.SetInt32("ID", id);
    select.Execute();
    EXPECT_TRUE(select.Fetch());
    return select["BALANCE"].AsInt64();
  }

  static void SetBalance(Transaction& transaction, int id, int balance) {
    Statement update(transaction, "UPDATE ACCOUNT SET BALANCE = :B WHERE ID = :ID");
    update.SetInt32("ID", id);
    update.SetInt32("B", balance);
    update.Execute();
  }

  Database database_;
};

// Both transactions are open at once, and the first holds an uncommitted change to row 1.
TEST_F(TransactionTest, ConcurrentUpdateOfOneRowFailsAtOnceWithUpdateConflict) {
  Transaction first(database_);
  Transaction second(database_);
  SetBalance(first, 1, 101);
  try {
    SetBalance(second, 1, 102);  // would wait for `first` forever without "nowait"
    FAIL() << "second update succeeded";
  } catch (const DbError& error) {
    // Firebird 3 reports a row lock conflict as "deadlock; update conflicts with concurrent
    // update".
    EXPECT_EQ(error.GdsCode(), gds::kDeadlock) << error.what();
    EXPECT_TRUE(error.HasGdsCode(gds::kUpdateConflict)) << error.what();
  }
}

TEST_F(TransactionTest, EndsAsItsOwnerSays) {
  {
    Transaction forgotten(database_);
    SetBalance(forgotten, 2, 999);
  }  // neither committed nor rolled back: rolled back
  EXPECT_EQ(Balance(2), 200);

  Transaction transaction(database_);
  SetBalance(transaction, 2, 201);
  // CommitRetaining makes 201 visible to other transactions while keeping this one open.
  transaction.CommitRetaining();
  EXPECT_TRUE(transaction.IsActive());
  EXPECT_EQ(Balance(2), 201);
  SetBalance(transaction, 2, 202);
  // The rollback undoes only the work since the retaining commit, so 202 is lost and 201 stays.
  transaction.Rollback();
  EXPECT_FALSE(transaction.IsActive());
  EXPECT_EQ(Balance(2), 201);

  transaction.Start();  // the same object serves again
  SetBalance(transaction, 2, 200);
  transaction.Commit();
  EXPECT_EQ(Balance(2), 200);
}

TEST_F(TransactionTest, ReadOnlyTransactionRefusesWrites) {
  Transaction reader(database_, {.readOnly = true});
  EXPECT_THROW(SetBalance(reader, 1, 5), DbError);
}

// The statement outlives the transaction it was prepared on, and executing it then throws DbError.
TEST_F(TransactionTest, StatementOnAnEndedTransactionFailsCleanly) {
  Transaction transaction(database_);
  Statement select(transaction, "SELECT ID FROM ACCOUNT");
  transaction.Commit();
  EXPECT_THROW(select.Execute(), DbError);
}

}  // namespace
}  // namespace ovisto::fb
