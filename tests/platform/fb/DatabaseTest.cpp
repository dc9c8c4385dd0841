/*
 * Covers creating, attaching and dropping Firebird databases through the local server, in a
 * temporary folder. A new database is expected to report the WIN1252 character set. A failed
 * attach must carry the server's code, the path and the server text, but never a password. An
 * unusable charset setting is refused with DbError. A Transaction must keep working after its
 * Database object has been moved.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/fb/Database.h"
#include "platform/fb/DbError.h"
#include "platform/fb/Statement.h"
#include "platform/fb/Transaction.h"
#include "tests/support/TestDatabase.h"

namespace ovisto::fb {
namespace {

using ovisto::testing::LocalServerPath;
using ovisto::testing::LocalServerSettings;
using ovisto::testing::TempDbFolder;

// Fetch is checked with EXPECT, not ASSERT, because ASSERT cannot be used in a function that
// returns a value. The read-only transaction ends when the helper returns.
std::string CharsetOfDatabase(Database& database) {
  Transaction transaction(database, {.readOnly = true});
  Statement statement(transaction, "SELECT TRIM(RDB$CHARACTER_SET_NAME) AS CS FROM RDB$DATABASE");
  statement.Execute();
  EXPECT_TRUE(statement.Fetch());
  return statement["CS"].AsString();
}

TEST(DatabaseTest, CreatesAttachesAndDropsThroughTheServer) {
  struct Case {
    const char* label;
    const char* fileName;
    bool withHost;
  };
  const Case cases[] = {
      {"host and path", "plain.fdb", true},
      {"path with a single quote", "it's here.fdb", true},
      {"bare path goes through the local server", "bare.fdb", false},
  };
  TempDbFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // With withHost the path names the local server. Without it the path is a bare file path. Both
    // point at the same file in the folder, which is then checked on disk.
    const auto path = c.withHost ? LocalServerPath(folder, c.fileName) : folder.File(c.fileName);
    // Create hands back an attached Database. It is closed at once so that the Attach below opens
    // a connection of its own.
    Database::Create(path, LocalServerSettings()).Close();
    ASSERT_TRUE(std::filesystem::exists(folder.File(c.fileName)));

    auto database = Database::Attach(path, LocalServerSettings());
    EXPECT_TRUE(database.IsConnected());
    EXPECT_EQ(CharsetOfDatabase(database), "WIN1252");
    database.Drop();
    EXPECT_FALSE(database.IsConnected());
    EXPECT_FALSE(std::filesystem::exists(folder.File(c.fileName)));
  }
}

TEST(DatabaseTest, FailuresCarryTheServerCodeAndNoPassword) {
  TempDbFolder folder;
  const auto existing = LocalServerPath(folder, "exists.fdb");
  Database::Create(existing, LocalServerSettings()).Close();
  auto wrongPassword = LocalServerSettings();
  // The wrong password is a distinct text, so its absence from the message can be checked on its
  // own.
  wrongPassword.password = "not-the-Secret-42";

  struct Case {
    const char* label;
    std::string path;
    ConnectionSettings settings;
    std::int64_t code;
  };
  const Case cases[] = {
      {"missing file", LocalServerPath(folder, "missing.fdb"), LocalServerSettings(),
       gds::kIoError},
      {"wrong password", existing, wrongPassword, gds::kLogin},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    try {
      Database::Attach(c.path, c.settings);
      FAIL() << "attach succeeded";
    } catch (const DbError& error) {
      EXPECT_EQ(error.GdsCode(), c.code) << error.what();
      const std::string message = error.what();
      EXPECT_NE(message.find(c.path), std::string::npos) << message;
      EXPECT_FALSE(error.ServerText().empty());
      // Neither the password that was sent nor the correct one may appear in the error message.
      EXPECT_EQ(message.find(c.settings.password), std::string::npos) << message;
      EXPECT_EQ(message.find(LocalServerSettings().password), std::string::npos) << message;
    }
  }
}

TEST(DatabaseTest, RefusesACharsetItCannotConvert) {
  auto settings = LocalServerSettings();
  settings.charset = "ISO8859_1";
  EXPECT_THROW(Database::Attach("127.0.0.1:/nonexistent/x.fdb", settings), DbError);
}

TEST(DatabaseTest, MovedDatabaseKeepsItsTransactionsWorking) {
  TempDbFolder folder;
  auto first = Database::Create(LocalServerPath(folder, "moved.fdb"), LocalServerSettings());
  Transaction transaction(first);
  // After the move the old object reports not connected. The transaction opened through it must
  // still run a statement and commit.
  Database second = std::move(first);
  EXPECT_FALSE(first.IsConnected());  // NOLINT(bugprone-use-after-move): the moved-from state
  Statement statement(transaction, "SELECT 1 FROM RDB$DATABASE");
  statement.Execute();
  EXPECT_TRUE(statement.Fetch());
  transaction.Commit();
}

}  // namespace
}  // namespace ovisto::fb
