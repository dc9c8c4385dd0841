/*
 * Checks named-parameter binding on Statement against a suite table P with one column per
 * supported type. SetUp opens a read-write transaction and TearDown rolls it back, so inserted
 * rows never reach later tests. Select prepares the SQL, runs an optional bind callback before
 * Execute, and returns the statement on its first row. The tests cover a full round trip, WIN1252
 * text, long text into a blob, repeated and case-insensitive names, literals and comments, null
 * and cleared values, and re-execution.
 */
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
    statement.Execute();
    EXPECT_TRUE(statement.Fetch());
    return statement;
  }

  Database database_;
  std::unique_ptr<Transaction> transaction_;
};

TEST_F(ParameterTest, EveryTypeMakesTheRoundTrip) {
  Statement insert(
      *transaction_,
      "INSERT INTO P VALUES (:ID, :C_INT, :C_BIG, :C_DBL, :C_NUM, :C_VC, :C_CHAR, :C_DATE, :C_TIME, "
      ":C_TS, :C_MEMO, :C_BOOL)");
  insert.SetInt32("ID", 1);
  insert.SetInt32("C_INT", -2147483647);
  // Like the BIGINT read in the field tests, this value cannot be a double, so it only survives on
  // a 64-bit path.
  insert.SetInt64("C_BIG", -9007199254740993);
  insert.SetDouble("C_DBL", 0.1);
  insert.SetDouble("C_NUM", 12.345);  // the server rounds to the column's scale
  insert.SetText("C_VC", "Peña, €uro y ámbar");
  insert.SetText("C_CHAR", "ñ");
  insert.SetDate("C_DATE", Date{1858, 11, 17});
  insert.SetTime("C_TIME", Time{0, 0, 0, 1});
  insert.SetTimestamp("C_TS", Timestamp{{2100, 1, 1}, {23, 59, 58, 9999}});
  insert.SetText("C_MEMO", "memo €");
  insert.SetBool("C_BOOL", false);
  insert.Execute();
  EXPECT_EQ(insert.RowsAffected(), 1u);

  auto row = Select("SELECT * FROM P WHERE ID = 1");
  EXPECT_EQ(row["C_INT"].GetInt32(), -2147483647);
  EXPECT_EQ(row["C_BIG"].GetInt64(), -9007199254740993);
  // A DOUBLE PRECISION column returns the bound double unchanged, which is why exact equality is
  // used.
  EXPECT_EQ(row["C_DBL"].GetDouble(), 0.1);
  // 12.345 is bound as a double into a scale-2 column and reads back as text "12.35".
  EXPECT_EQ(row["C_NUM"].AsString(), "12.35");
  EXPECT_EQ(row["C_VC"].GetText(), "Peña, €uro y ámbar");
  // C_CHAR is CHAR(5), yet GetText returns "ñ" with no padding.
  EXPECT_EQ(row["C_CHAR"].GetText(), "ñ");
  EXPECT_EQ(row["C_DATE"].GetDate(), (Date{1858, 11, 17}));
  EXPECT_EQ(row["C_TIME"].GetTime(), (Time{0, 0, 0, 1}));
  EXPECT_EQ(row["C_TS"].GetTimestamp(), (Timestamp{{2100, 1, 1}, {23, 59, 58, 9999}}));
  EXPECT_EQ(row["C_MEMO"].GetText(), "memo €");
  EXPECT_EQ(row["C_BOOL"].GetBool(), false);
}

TEST_F(ParameterTest, TextReachesTheServerInWin1252) {
  struct Case {
    const char* utf8;
    int win1252Byte;
  };
  const Case cases[] = {{"ñ", 0xF1}, {"á", 0xE1}, {"€", 0x80}, {"A", 0x41}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    // ASCII_VAL shows the single byte the server received for the text. Casting the same parameter
    // back and reading it with AsString checks the conversion back to UTF-8.
    auto row = Select(
        "SELECT ASCII_VAL(CAST(:T AS VARCHAR(4))) AS B, CAST(:T AS VARCHAR(4)) AS T FROM RDB$DATABASE",
        [&](Statement& s) { s.SetText("T", c.utf8); });
    EXPECT_EQ(row["B"].AsInt64(), c.win1252Byte);
    EXPECT_EQ(row["T"].AsString(), c.utf8);
  }
}

TEST_F(ParameterTest, LongTextGoesIntoABlobAndBackWhole) {
  std::string text;
  // Each of the 20000 passes adds three characters ("€", "ñ", a digit), so 60000 characters in
  // all. In UTF-8 that is 3 + 2 + 1 = 6 bytes per pass, 120000 bytes.
  for (int i = 0; i < 20000; ++i) text += "€ñ" + std::to_string(i % 10);
  Statement insert(*transaction_, "INSERT INTO P (ID, C_MEMO) VALUES (2, :M)");
  insert.SetText("M", text);
  insert.Execute();
  auto row = Select("SELECT C_MEMO, CHAR_LENGTH(C_MEMO) AS N FROM P WHERE ID = 2");
  // CHAR_LENGTH counts characters, not bytes.
  EXPECT_EQ(row["N"].AsInt64(), 60000);
  EXPECT_EQ(row["C_MEMO"].GetText(), text);
}

TEST_F(ParameterTest, ARepeatedNameTakesOneValue) {
  // All three occurrences take the one value: 7 + 10 × 7 + 100 × 7 = 777.
  auto row = Select(
      "SELECT CAST(:X AS INTEGER) + 10 * CAST(:x AS INTEGER) + 100 * CAST(:X AS INTEGER) AS V FROM RDB$DATABASE",
      [](Statement& s) { s.SetInt32("X", 7); });
  EXPECT_EQ(row["V"].AsInt64(), 777);
}

TEST_F(ParameterTest, ColonsInLiteralsAndCommentsAreNotParameters) {
  auto row = Select(
      "SELECT ':NOT' AS LIT, /* :NOR */ CAST(:P AS VARCHAR(5)) AS P -- :NEITHER\n"
      "FROM RDB$DATABASE",
      [](Statement& s) {
        EXPECT_EQ(s.ParameterNames(), std::vector<std::string>{"P"});
        s.SetText("P", "x");
      });
  EXPECT_EQ(row["LIT"].AsString(), ":NOT");
  EXPECT_EQ(row["P"].AsString(), "x");
}

TEST_F(ParameterTest, UnsetOrClearedParametersAreNull) {
  const char* sql =
      "SELECT CAST(:A AS INTEGER) AS A, CAST(:B AS VARCHAR(5)) AS B FROM RDB$DATABASE";
  auto unset = Select(sql);
  EXPECT_TRUE(unset["A"].IsNull());
  EXPECT_TRUE(unset["B"].IsNull());

  Statement statement(*transaction_, sql);
  statement.SetInt32("A", 1);
  statement.SetText("B", "b");
  // A lower-case name still reaches :A, and SetNull overrides the earlier SetInt32.
  statement.SetNull("a");
  statement.Execute();
  ASSERT_TRUE(statement.Fetch());
  EXPECT_TRUE(statement["A"].IsNull());
  EXPECT_EQ(statement["B"].AsString(), "b");

  // ClearParameters makes every parameter null again, B included, and the prepared statement then
  // runs a second time.
  statement.ClearParameters();
  statement.Execute();
  ASSERT_TRUE(statement.Fetch());
  EXPECT_TRUE(statement["B"].IsNull());
}

TEST_F(ParameterTest, NamesMatchWithoutRegardToCase) {
  Statement statement(*transaction_, "SELECT CAST(:MixedName AS INTEGER) AS V FROM RDB$DATABASE");
  EXPECT_TRUE(statement.HasParameter("mixedname"));
  statement.SetInt32("MIXEDNAME", 3);
  statement.Execute();
  ASSERT_TRUE(statement.Fetch());
  EXPECT_EQ(statement["V"].AsInt64(), 3);
  // Binding a name the SQL does not contain throws DbError.
  EXPECT_THROW(statement.SetInt32("OTHER", 1), DbError);
}

TEST_F(ParameterTest, ReexecutionCountsRowsAndReturningGivesOneRow) {
  Statement insert(*transaction_,
                   "INSERT INTO P (ID, C_INT) VALUES (:ID, :ID * 2) RETURNING C_INT");
  // With ids 10, 11 and 12, C_INT becomes 20, 22 and 24. RETURNING gives exactly one row per
  // execution, so the second Fetch fails every time.
  for (int id = 10; id < 13; ++id) {
    insert.SetInt32("ID", id);
    insert.Execute();
    ASSERT_TRUE(insert.Fetch());
    EXPECT_EQ(insert["C_INT"].AsInt64(), id * 2);
    EXPECT_FALSE(insert.Fetch());
  }
  Statement update(*transaction_, "UPDATE P SET C_BIG = 1 WHERE ID >= :FROM_ID");
  update.SetInt32("FROM_ID", 11);
  update.Execute();
  // ID >= 11 matches ids 11 and 12, so two rows.
  EXPECT_EQ(update.RowsAffected(), 2u);
  EXPECT_FALSE(update.IsSelect());
}

}  // namespace
}  // namespace ovisto::fb
