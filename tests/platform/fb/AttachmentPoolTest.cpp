/*
 * Checks a pool that lends Firebird attachments to calls and keeps idle ones for reuse. The
 * fixture opens a suite database with a NOTE table and its own observer attachment. Each count
 * runs in a new read-only transaction on that observer and reads the MON$ monitoring tables,
 * leaving the observer itself out. Tests take leases from a pool, run statements, and let the
 * leases go at the end of a scope. Then they compare what the pool reports with what the server
 * shows. The last test checks, with no database at all, how failures are sorted by their status
 * codes.
 */
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <ibase.h>

#include "platform/fb/AttachmentPool.h"
#include "platform/fb/DbError.h"
#include "platform/fb/Statement.h"
#include "tests/support/SuiteDatabase.h"

namespace ovisto::fb {
namespace {

using namespace std::chrono_literals;

class AttachmentPoolTest : public ovisto::testing::SuiteDatabase<AttachmentPoolTest> {
 public:
  static constexpr std::string_view kScript = R"sql(
CREATE TABLE NOTE (ID INTEGER NOT NULL PRIMARY KEY);
)sql";

 protected:
  // The observer is attached before any pool exists, and the counts filter it out through
  // CURRENT_CONNECTION, so it never counts as a user attachment.
  void SetUp() override { observer_ = Attach(); }

  AttachmentPool::Lease Take(AttachmentPool& pool) {
    return pool.Take(Path(), ovisto::testing::LocalServerSettings());
  }

  // A count seen by the observer in a fresh monitoring snapshot.
  std::int64_t Count(std::string_view sql) {
    // The result of Fetch is not checked here because COUNT(*) always returns exactly one row.
    Transaction snapshot(observer_, {.readOnly = true});
    Statement count(snapshot, sql);
    count.Execute();
    count.Fetch();
    return count[0].AsInt64();
  }
  // User attachments and their transactions, the observer's own left out.
  std::int64_t Attachments() {
    // MON$SYSTEM_FLAG = 0 leaves out the server's own system attachments, so only those opened by
    // pools are counted.
    return Count(
        "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
        "AND MON$SYSTEM_FLAG = 0");
  }
  std::int64_t Transactions() {
    return Count(
        "SELECT COUNT(*) FROM MON$TRANSACTIONS T JOIN MON$ATTACHMENTS A "
        "ON A.MON$ATTACHMENT_ID = T.MON$ATTACHMENT_ID "
        "WHERE A.MON$SYSTEM_FLAG = 0 AND A.MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
  }

  // Deleting rows of MON$ATTACHMENTS ends those attachments on the server. The observer's row is
  // excluded, so it survives to count what follows.
  void KillOthers() {
    Transaction transaction(observer_);
    transaction.ExecuteImmediate(
        "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
        "AND MON$SYSTEM_FLAG = 0");
    transaction.Commit();
  }

  // This is a void helper, so a failed ASSERT_TRUE only returns from the helper. Database errors
  // raised by Execute still reach the caller as DbError.
  static void RunStatement(AttachmentPool::Lease& lease) {
    Statement select(lease.Transaction(), "SELECT COUNT(*) FROM NOTE");
    select.Execute();
    ASSERT_TRUE(select.Fetch());
  }

  Database observer_;
};

// One hundred leases taken one after another must all reuse the same attachment. Each must leave
// no transaction behind once it goes out of scope.
TEST_F(AttachmentPoolTest, OneAttachmentServesConsecutiveCalls) {
  AttachmentPool pool;
  for (int call = 0; call < 100; ++call) {
    auto lease = Take(pool);
    RunStatement(lease);
  }
  EXPECT_EQ(Attachments(), 1);
  EXPECT_EQ(pool.IdleCount(), 1u);
  EXPECT_EQ(Transactions(), 0) << "a transaction outlived its call";
}

TEST_F(AttachmentPoolTest, KeepsAtMostItsBoundAndClosesTheRest) {
  // Four leases held at once need four attachments. When they are returned, only keptPerDatabase =
  // 2 stay idle and the other two are closed. CloseIdle then closes those two as well.
  AttachmentPool pool({.keptPerDatabase = 2});
  {
    std::vector<AttachmentPool::Lease> leases;
    for (int i = 0; i < 4; ++i) leases.push_back(Take(pool));
    EXPECT_EQ(Attachments(), 4);
  }
  EXPECT_EQ(pool.IdleCount(), 2u);
  EXPECT_EQ(Attachments(), 2);
  pool.CloseIdle();
  EXPECT_EQ(pool.IdleCount(), 0u);
  EXPECT_EQ(Attachments(), 0);
}

TEST_F(AttachmentPoolTest, AKilledAttachmentIsNeverUsedAgain) {
  struct Case {
    const char* name;
    bool killWhileIdle;  // else while the call runs
  };
  for (const Case& c : {Case{"killed while idle", true}, Case{"killed during a call", false}}) {
    SCOPED_TRACE(c.name);
    AttachmentPool pool;
    {
      auto lease = Take(pool);
      // In this case the kill happens while the lease is held. The statement must then fail with
      // an attachment failure, and NoteFailure marks the lease so that its attachment is not put
      // back.
      if (!c.killWhileIdle) {
        KillOthers();
        try {
          RunStatement(lease);
          ADD_FAILURE() << "a killed attachment ran a statement";
        } catch (const DbError& error) {
          EXPECT_TRUE(IsAttachmentFailure(error)) << error.what();
          lease.NoteFailure(error);
        }
      }
    }
    // In this case the kill happens after the attachment went back idle. Either way, the next
    // lease must still run a statement with only one user attachment open.
    if (c.killWhileIdle) {
      ASSERT_EQ(pool.IdleCount(), 1u);
      KillOthers();
    } else {
      EXPECT_EQ(pool.IdleCount(), 0u) << "the failed attachment went back";
    }
    auto next = Take(pool);
    RunStatement(next);
    EXPECT_EQ(Attachments(), 1);
  }
}

TEST_F(AttachmentPoolTest, ACallThatFailedMidTransactionLeavesNothingOpen) {
  AttachmentPool pool;
  {
    auto lease = Take(pool);
    Statement insert(lease.Transaction(), "INSERT INTO NOTE VALUES (1)");
    insert.Execute();
    // Division by zero may be reported by Execute or by Fetch, so both calls sit inside the
    // EXPECT_THROW block.
    Statement failing(lease.Transaction(), "SELECT 1 / 0 FROM RDB$DATABASE");
    EXPECT_THROW(
        {
          failing.Execute();
          failing.Fetch();
        },
        DbError);
    // The lease's transaction is still open here. Once the lease ends it is gone, and the count of
    // 0 below shows the insert was not kept.
    EXPECT_EQ(Transactions(), 1);
  }
  EXPECT_EQ(Transactions(), 0);
  // A statement's failure does not spoil the attachment: it goes back, with nothing written.
  EXPECT_EQ(pool.IdleCount(), 1u);
  auto lease = Take(pool);
  Statement count(lease.Transaction(), "SELECT COUNT(*) FROM NOTE");
  count.Execute();
  ASSERT_TRUE(count.Fetch());
  EXPECT_EQ(count[0].AsInt64(), 0);
  EXPECT_EQ(Attachments(), 1);
}

TEST_F(AttachmentPoolTest, IdleAttachmentsCloseAfterTheirTime) {
  // The 200 ms idle timeout is polled against a 10 s deadline, so a slow machine delays the test
  // rather than failing it.
  AttachmentPool pool({.idleTimeout = 200ms});
  { auto lease = Take(pool); }
  ASSERT_EQ(Attachments(), 1);
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (Attachments() != 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(50ms);
  EXPECT_EQ(Attachments(), 0);
  EXPECT_EQ(pool.IdleCount(), 0u);
}

TEST_F(AttachmentPoolTest, AShutdownClosesEveryIdleAttachmentOfTheDatabase) {
  AttachmentPool pool;
  {
    auto first = Take(pool);
    auto second = Take(pool);
  }
  ASSERT_EQ(pool.IdleCount(), 2u);
  {
    auto lease = Take(pool);
    // Before this, two attachments are idle and one of them is taken. A shutdown status noted on
    // this lease must close both: the leased one and the one still idle.
    lease.NoteFailure(DbError("fetch", "database shutdown", {isc_shutdown}));
  }
  EXPECT_EQ(pool.IdleCount(), 0u);
  EXPECT_EQ(Attachments(), 0);
}

TEST(AttachmentFailureTest, ClassifiesFailuresByTheirStatus) {
  struct Case {
    const char* name;
    DbError error;
    bool attachment;
    bool shutdown;
  };
  // The two network codes count as an attachment failure but not a shutdown. Both shutdown codes
  // count as both. The numeric codes and an error with no status count as neither.
  const Case cases[] = {
      {"connection lost", DbError("fetch", "lost", {isc_network_error, isc_net_read_err}), true,
       false},
      {"killed", DbError("fetch", "killed", {isc_att_shutdown}), true, true},
      {"shut down", DbError("attach", "shutdown", {isc_shutdown}), true, true},
      {"lock conflict", DbError("update", "conflict", {335544345}), false, false},
      {"syntax", DbError("prepare", "token unknown", {335544569}), false, false},
      {"our own", DbError("read", "not a number"), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsAttachmentFailure(c.error), c.attachment);
    EXPECT_EQ(IsShutdownFailure(c.error), c.shutdown);
  }
  // An exception that is not a DbError is never taken for an attachment failure.
  EXPECT_FALSE(IsAttachmentFailure(std::runtime_error("anything else")));
}

}  // namespace
}  // namespace ovisto::fb
