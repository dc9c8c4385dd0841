/*
 * Runs whole scripts against fresh databases in a temporary folder, then checks the results from a
 * separate read-only transaction. CreateTestDatabase builds a database file from a script.
 * RunScript runs a script on a Database and honours its COMMIT statements. ExecuteScript runs one
 * inside a transaction the caller owns.
 */
#include <gtest/gtest.h>

#include "platform/fb/Database.h"
#include "platform/fb/DbError.h"
#include "platform/fb/Script.h"
#include "platform/fb/Statement.h"
#include "platform/fb/Transaction.h"
#include "tests/support/TestDatabase.h"

namespace ovisto::fb {
namespace {

using ovisto::testing::CreateTestDatabase;
using ovisto::testing::LocalServerSettings;
using ovisto::testing::TempDbFolder;

// Reads the first column of every row as text in its own transaction, so it sees only committed
// data.
std::vector<std::string> Column(Database& database, std::string_view sql) {
  Transaction transaction(database, {.readOnly = true});
  Statement statement(transaction, sql);
  statement.Execute();
  std::vector<std::string> values;
  while (statement.Fetch()) values.push_back(statement[0].AsString());
  return values;
}

class ScriptTest : public ::testing::Test {
 protected:
  TempDbFolder folder_;
};

TEST_F(ScriptTest, RunsDdlAndProceduresDefinedWithSetTerm) {
  // The semicolons inside the literal and the comment must not split statements. SET TERM ^ lets
  // the procedure bodies contain ';'. The row 'tres', inserted after COMMIT WORK, is still
  // expected afterwards.
  const auto path = CreateTestDatabase(folder_, "procedures.fdb", R"sql(
-- tables and data in one go
CREATE TABLE ITEM (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));
INSERT INTO ITEM VALUES (1, 'uno; dos');
INSERT INTO ITEM VALUES (2, 'Peña');

SET TERM ^ ;
CREATE PROCEDURE ITEM_NAME (ITEM_ID INTEGER) RETURNS (NAME VARCHAR(20)) AS
BEGIN
  SELECT NAME FROM ITEM WHERE ID = :ITEM_ID INTO :NAME; /* ; inside */
END^
CREATE PROCEDURE ITEMS_FROM (FIRST_ID INTEGER) RETURNS (ID INTEGER) AS
BEGIN
  FOR SELECT ID FROM ITEM WHERE ID >= :FIRST_ID ORDER BY ID INTO :ID DO SUSPEND;
END^
SET TERM ; ^
COMMIT WORK;
INSERT INTO ITEM VALUES (3, 'tres');
)sql");
  auto database = Database::Attach(path, LocalServerSettings());
  EXPECT_EQ(Column(database, "SELECT NAME FROM ITEM ORDER BY ID"),
            (std::vector<std::string>{"uno; dos", "Peña", "tres"}));
  // ITEMS_FROM returns rows through SUSPEND, so it is queried with SELECT. ITEM_NAME is called
  // with EXECUTE PROCEDURE and gives one fetchable row of outputs.
  EXPECT_EQ(Column(database, "SELECT ID FROM ITEMS_FROM(2)"), (std::vector<std::string>{"2", "3"}));

  Transaction transaction(database);
  Statement call(transaction, "EXECUTE PROCEDURE ITEM_NAME(:ID)");
  call.SetInt32("ID", 2);
  call.Execute();
  ASSERT_TRUE(call.Fetch());
  EXPECT_EQ(call["NAME"].AsString(), "Peña");
}

TEST_F(ScriptTest, FailureNamesTheStatementAndKeepsOnlyWhatWasCommitted) {
  const auto path =
      CreateTestDatabase(folder_, "failing.fdb", "CREATE TABLE T (A INTEGER NOT NULL);");
  auto database = Database::Attach(path, LocalServerSettings());
  try {
    RunScript(database,
              "INSERT INTO T VALUES (1);\n"
              "COMMIT;\n"
              "INSERT INTO T VALUES (2);\n"
              "INSERT INTO T\n  VALUES (NULL);\n"
              "INSERT INTO T VALUES (4);\n");
    FAIL() << "the script ran through";
  } catch (const DbError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("statement 4 (line 4)"), std::string::npos) << message;
    EXPECT_NE(message.find("\"INSERT INTO T\""), std::string::npos) << message;
    EXPECT_NE(message.find("validation error"), std::string::npos) << message;  // the server's text
    EXPECT_NE(error.GdsCode(), 0);
  }
  EXPECT_EQ(Column(database, "SELECT A FROM T"), std::vector<std::string>{"1"});
}

// ExecuteScript leaves the transaction active. The block ends without a commit, so the later read
// finds the table empty.
TEST_F(ScriptTest, ExecuteScriptLeavesTheCallersTransactionOpen) {
  const auto path = CreateTestDatabase(folder_, "open.fdb", "CREATE TABLE T (A INTEGER);");
  auto database = Database::Attach(path, LocalServerSettings());
  {
    Transaction transaction(database);
    ExecuteScript(transaction, "INSERT INTO T VALUES (1); INSERT INTO T VALUES (2)");
    EXPECT_TRUE(transaction.IsActive());
  }
  EXPECT_TRUE(Column(database, "SELECT A FROM T").empty());
}

}  // namespace
}  // namespace ovisto::fb
