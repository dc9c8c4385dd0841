#include <gtest/gtest.h>

#include "platform/fb/DbError.h"
#include "platform/fb/Statement.h"
#include "platform/fb/Transaction.h"
#include "tests/support/SuiteDatabase.h"

namespace ovisto::fb {
namespace {

class ParameterTest : public ovisto::testing::SuiteDatabase<ParameterTest> {
 public:
  static constexpr std::string_view kScript = R"sql(
CREATE TABLE P (
  ID INTEGER NOT NULL PRIMARY KEY, C_INT INTEGER, C_BIG BIGINT, C_DBL DOUBLE PRECISION,
  C_NUM NUMERIC(9,2), C_VC VARCHAR(100), C_CHAR CHAR(5), C_DATE DATE, C_TIME TIME, C_TS TIMESTAMP,
  C_MEMO BLOB SUB_TYPE TEXT, C_BOOL BOOLEAN);
)sql";

 protected:
  void SetUp() override {
    database_ = Attach();
    transaction_ = std::make_unique<Transaction>(database_);
  }
  void TearDown() override { transaction_.reset(); }  // rolled back: tests leave no rows

  // Runs a one-row SELECT and returns it fetched.
  Statement Select(std::string_view sql, const std::function<void(Statement&)>& bind = {}) {
    Statement statement(*transaction_, sql);
    if (bind) bind(statement);
    statement.execute();
    EXPECT_TRUE(statement.fetch());
    return statement;
  }

  Database database_;
  std::unique_ptr<Transaction> transaction_;
};

TEST_F(ParameterTest, EveryTypeMakesTheRoundTrip) {
  Statement insert(*transaction_,
                   "INSERT INTO P VALUES (:ID, :C_INT, :C_BIG, :C_DBL, :C_NUM, :C_VC, :C_CHAR, :C_DATE, :C_TIME, "
                   ":C_TS, :C_MEMO, :C_BOOL)");
  insert.setInt32("ID", 1);
  insert.setInt32("C_INT", -2147483647);
  insert.setInt64("C_BIG", -9007199254740993);
  insert.setDouble("C_DBL", 0.1);
  insert.setDouble("C_NUM", 12.345);  // the server rounds to the column's scale
  insert.setText("C_VC", "Peña, €uro y ámbar");
  insert.setText("C_CHAR", "ñ");
  insert.setDate("C_DATE", Date{1858, 11, 17});
  insert.setTime("C_TIME", Time{0, 0, 0, 1});
  insert.setTimestamp("C_TS", Timestamp{{2100, 1, 1}, {23, 59, 58, 9999}});
  insert.setText("C_MEMO", "memo €");
  insert.setBool("C_BOOL", false);
  insert.execute();
  EXPECT_EQ(insert.rowsAffected(), 1u);

  auto row = Select("SELECT * FROM P WHERE ID = 1");
  EXPECT_EQ(row["C_INT"].getInt32(), -2147483647);
  EXPECT_EQ(row["C_BIG"].getInt64(), -9007199254740993);
  EXPECT_EQ(row["C_DBL"].getDouble(), 0.1);
  EXPECT_EQ(row["C_NUM"].asString(), "12.35");
  EXPECT_EQ(row["C_VC"].getText(), "Peña, €uro y ámbar");
  EXPECT_EQ(row["C_CHAR"].getText(), "ñ");
  EXPECT_EQ(row["C_DATE"].getDate(), (Date{1858, 11, 17}));
  EXPECT_EQ(row["C_TIME"].getTime(), (Time{0, 0, 0, 1}));
  EXPECT_EQ(row["C_TS"].getTimestamp(), (Timestamp{{2100, 1, 1}, {23, 59, 58, 9999}}));
  EXPECT_EQ(row["C_MEMO"].getText(), "memo €");
  EXPECT_EQ(row["C_BOOL"].getBool(), false);
}

TEST_F(ParameterTest, TextReachesTheServerInWin1252) {
  struct Case {
    const char* utf8;
    int win1252Byte;
  };
  const Case cases[] = {{"ñ", 0xF1}, {"á", 0xE1}, {"€", 0x80}, {"A", 0x41}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    auto row = Select("SELECT ASCII_VAL(CAST(:T AS VARCHAR(4))) AS B, CAST(:T AS VARCHAR(4)) AS T FROM RDB$DATABASE",
                      [&](Statement& s) { s.setText("T", c.utf8); });
    EXPECT_EQ(row["B"].asInt64(), c.win1252Byte);
    EXPECT_EQ(row["T"].asString(), c.utf8);
  }
}

TEST_F(ParameterTest, LongTextGoesIntoABlobAndBackWhole) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "€ñ" + std::to_string(i % 10);
  Statement insert(*transaction_, "INSERT INTO P (ID, C_MEMO) VALUES (2, :M)");
  insert.setText("M", text);
  insert.execute();
  auto row = Select("SELECT C_MEMO, CHAR_LENGTH(C_MEMO) AS N FROM P WHERE ID = 2");
  EXPECT_EQ(row["N"].asInt64(), 60000);
  EXPECT_EQ(row["C_MEMO"].getText(), text);
}

TEST_F(ParameterTest, ARepeatedNameTakesOneValue) {
  auto row = Select(
      "SELECT CAST(:X AS INTEGER) + 10 * CAST(:x AS INTEGER) + 100 * CAST(:X AS INTEGER) AS V FROM RDB$DATABASE",
      [](Statement& s) { s.setInt32("X", 7); });
  EXPECT_EQ(row["V"].asInt64(), 777);
}

TEST_F(ParameterTest, ColonsInLiteralsAndCommentsAreNotParameters) {
  auto row = Select(
      "SELECT ':NOT' AS LIT, /* :NOR */ CAST(:P AS VARCHAR(5)) AS P -- :NEITHER\n"
      "FROM RDB$DATABASE",
      [](Statement& s) {
        EXPECT_EQ(s.parameterNames(), std::vector<std::string>{"P"});
        s.setText("P", "x");
      });
  EXPECT_EQ(row["LIT"].asString(), ":NOT");
  EXPECT_EQ(row["P"].asString(), "x");
}

TEST_F(ParameterTest, UnsetOrClearedParametersAreNull) {
  const char* sql = "SELECT CAST(:A AS INTEGER) AS A, CAST(:B AS VARCHAR(5)) AS B FROM RDB$DATABASE";
  auto unset = Select(sql);
  EXPECT_TRUE(unset["A"].isNull());
  EXPECT_TRUE(unset["B"].isNull());

  Statement statement(*transaction_, sql);
  statement.setInt32("A", 1);
  statement.setText("B", "b");
  statement.setNull("a");
  statement.execute();
  ASSERT_TRUE(statement.fetch());
  EXPECT_TRUE(statement["A"].isNull());
  EXPECT_EQ(statement["B"].asString(), "b");

  statement.clearParameters();
  statement.execute();
  ASSERT_TRUE(statement.fetch());
  EXPECT_TRUE(statement["B"].isNull());
}

TEST_F(ParameterTest, NamesMatchWithoutRegardToCase) {
  Statement statement(*transaction_, "SELECT CAST(:MixedName AS INTEGER) AS V FROM RDB$DATABASE");
  EXPECT_TRUE(statement.hasParameter("mixedname"));
  statement.setInt32("MIXEDNAME", 3);
  statement.execute();
  ASSERT_TRUE(statement.fetch());
  EXPECT_EQ(statement["V"].asInt64(), 3);
  EXPECT_THROW(statement.setInt32("OTHER", 1), DbError);
}

TEST_F(ParameterTest, ReexecutionCountsRowsAndReturningGivesOneRow) {
  Statement insert(*transaction_, "INSERT INTO P (ID, C_INT) VALUES (:ID, :ID * 2) RETURNING C_INT");
  for (int id = 10; id < 13; ++id) {
    insert.setInt32("ID", id);
    insert.execute();
    ASSERT_TRUE(insert.fetch());
    EXPECT_EQ(insert["C_INT"].asInt64(), id * 2);
    EXPECT_FALSE(insert.fetch());
  }
  Statement update(*transaction_, "UPDATE P SET C_BIG = 1 WHERE ID >= :FROM_ID");
  update.setInt32("FROM_ID", 11);
  update.execute();
  EXPECT_EQ(update.rowsAffected(), 2u);
  EXPECT_FALSE(update.isSelect());
}

}  // namespace
}  // namespace ovisto::fb
