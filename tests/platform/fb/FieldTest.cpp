/*
 * Checks how fetched columns describe themselves and convert to text, typed optionals and plain
 * numbers, against a suite database built from kScript. SetUp opens a read-only transaction. Row
 * then fetches row 1, where every column is filled, or row 2, where only ID is set. Columns are
 * read by name through the statement's indexer. A null column gives an empty string from AsString,
 * nullopt from the typed getters and zero from the As readers. Unfitting conversions and unknown
 * names throw DbError.
 */
#include <gtest/gtest.h>

#include "platform/fb/DbError.h"
#include "platform/fb/Statement.h"
#include "platform/fb/Transaction.h"
#include "tests/support/SuiteDatabase.h"

namespace ovisto::fb {
namespace {

class FieldTest : public ovisto::testing::SuiteDatabase<FieldTest> {
 public:
  // COMMIT separates the table definition from the inserts that use it. C_BIG holds 2^53 + 1,
  // which no double can hold, so reading it exactly proves the value never passes through a
  // double. Row 2 sets only ID, which leaves every other column null.
  static constexpr std::string_view kScript = R"sql(
CREATE TABLE ALL_TYPES (
  ID INTEGER NOT NULL PRIMARY KEY,
  C_SMALL SMALLINT, C_INT INTEGER, C_BIG BIGINT,
  C_NUM NUMERIC(9,2), C_DEC DECIMAL(18,4),
  C_DBL DOUBLE PRECISION, C_FLT FLOAT,
  C_DATE DATE, C_TIME TIME, C_TS TIMESTAMP,
  C_CHAR CHAR(10), C_VC VARCHAR(40), C_MEMO BLOB SUB_TYPE TEXT, C_BOOL BOOLEAN);
COMMIT;
INSERT INTO ALL_TYPES VALUES (1, -12, 123456, 9007199254740993, -1234.56, 12345678901234.5678,
  2.5, 0.25, '2024-02-29', '13:05:09.0500', '1999-12-31 23:59:59.9999',
  'ñandú', 'Año: 5 € á', 'Línea 1' || ASCII_CHAR(10) || 'línea 2 €', TRUE);
INSERT INTO ALL_TYPES (ID) VALUES (2);
)sql";

 protected:
  void SetUp() override {
    database_ = Attach();
    // Read-only is enough because no test in this file writes.
    transaction_ = std::make_unique<Transaction>(database_, TransactionOptions{.readOnly = true});
  }
  // The transaction is released here, before the fixture itself is destroyed.
  void TearDown() override { transaction_.reset(); }

  // The row with that ID, fetched.
  Statement Row(int id) {
    Statement statement(*transaction_, "SELECT * FROM ALL_TYPES WHERE ID = :ID");
    statement.SetInt32("ID", id);
    statement.Execute();
    // gtest's ASSERT macros can only be used in functions returning void, so a missing row is
    // recorded with EXPECT and the unfetched statement is still returned.
    EXPECT_TRUE(statement.Fetch());
    return statement;
  }

  Database database_;
  std::unique_ptr<Transaction> transaction_;
};

TEST_F(FieldTest, ColumnsDescribeThemselvesAndReadAsText) {
  struct Case {
    const char* column;
    ColumnType type;
    int scale;
    const char* text;
  };
  // Scale is the negated count of decimal places, so NUMERIC(9,2) reports -2. DECIMAL(18,4) also
  // reports Numeric, with -4. CHAR(10) reads back without its padding, and TIME and TIMESTAMP show
  // four fractional digits.
  const Case cases[] = {
      {"C_SMALL", ColumnType::SmallInt, 0, "-12"},
      {"C_INT", ColumnType::Integer, 0, "123456"},
      {"C_BIG", ColumnType::BigInt, 0, "9007199254740993"},
      {"C_NUM", ColumnType::Numeric, -2, "-1234.56"},
      {"C_DEC", ColumnType::Numeric, -4, "12345678901234.5678"},
      {"C_DBL", ColumnType::Double, 0, "2.5"},
      {"C_FLT", ColumnType::Float, 0, "0.25"},
      {"C_DATE", ColumnType::Date, 0, "2024-02-29"},
      {"C_TIME", ColumnType::Time, 0, "13:05:09.0500"},
      {"C_TS", ColumnType::Timestamp, 0, "1999-12-31 23:59:59.9999"},
      {"C_CHAR", ColumnType::Char, 0, "ñandú"},
      {"C_VC", ColumnType::VarChar, 0, "Año: 5 € á"},
      {"C_MEMO", ColumnType::TextBlob, 0, "Línea 1\nlínea 2 €"},
      {"C_BOOL", ColumnType::Boolean, 0, "TRUE"},
  };
  auto row = Row(1);
  auto nullRow = Row(2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    const auto field = row[c.column];
    EXPECT_EQ(field.Info().name, c.column);
    EXPECT_EQ(field.Info().type, c.type);
    EXPECT_EQ(field.Info().scale, c.scale);
    EXPECT_FALSE(field.IsNull());
    EXPECT_EQ(field.AsString(), c.text);
    // The same column in the all-null row must be null and read as an empty string.
    EXPECT_TRUE(nullRow[c.column].IsNull());
    EXPECT_EQ(nullRow[c.column].AsString(), "");
  }
}

TEST_F(FieldTest, TypedGettersGiveValuesAndNoValueForNull) {
  auto row = Row(1);
  auto nullRow = Row(2);
  EXPECT_EQ(row["C_SMALL"].GetInt32(), -12);
  EXPECT_EQ(row["C_INT"].GetInt32(), 123456);
  EXPECT_EQ(row["C_BIG"].GetInt64(), 9007199254740993);
  // ScaledInt64 pairs the unscaled integer with its exponent: -123456 × 10^-2 = -1234.56.
  EXPECT_EQ(row["C_NUM"].GetScaledInt64(), (ScaledInt64{-123456, -2}));
  EXPECT_EQ(row["C_DEC"].GetScaledInt64(), (ScaledInt64{123456789012345678, -4}));
  EXPECT_DOUBLE_EQ(*row["C_NUM"].GetDouble(), -1234.56);
  EXPECT_DOUBLE_EQ(*row["C_DBL"].GetDouble(), 2.5);
  EXPECT_DOUBLE_EQ(*row["C_FLT"].GetDouble(), 0.25);
  EXPECT_EQ(row["C_DATE"].GetDate(), (Date{2024, 2, 29}));
  // The last part counts ten-thousandths of a second: ".0500" becomes 500, and ".9999" in the
  // timestamp becomes 9999.
  EXPECT_EQ(row["C_TIME"].GetTime(), (Time{13, 5, 9, 500}));
  EXPECT_EQ(row["C_TS"].GetTimestamp(), (Timestamp{{1999, 12, 31}, {23, 59, 59, 9999}}));
  EXPECT_EQ(row["C_CHAR"].GetText(), "ñandú");
  EXPECT_EQ(row["C_BOOL"].GetBool(), true);

  EXPECT_EQ(nullRow["C_INT"].GetInt32(), std::nullopt);
  EXPECT_EQ(nullRow["C_BIG"].GetInt64(), std::nullopt);
  EXPECT_EQ(nullRow["C_NUM"].GetScaledInt64(), std::nullopt);
  EXPECT_EQ(nullRow["C_DBL"].GetDouble(), std::nullopt);
  EXPECT_EQ(nullRow["C_DATE"].GetDate(), std::nullopt);
  EXPECT_EQ(nullRow["C_TIME"].GetTime(), std::nullopt);
  EXPECT_EQ(nullRow["C_TS"].GetTimestamp(), std::nullopt);
  EXPECT_EQ(nullRow["C_VC"].GetText(), std::nullopt);
  EXPECT_EQ(nullRow["C_MEMO"].GetText(), std::nullopt);
  EXPECT_EQ(nullRow["C_BOOL"].GetBool(), std::nullopt);
  // The As readers give 0 for null, where the Get readers give nullopt.
  EXPECT_EQ(nullRow["C_NUM"].AsDouble(), 0.0);
  EXPECT_EQ(nullRow["C_INT"].AsInt64(), 0);
}

TEST_F(FieldTest, GenericNumbersCutFractionsTowardZero) {
  auto row = Row(1);
  // -1234.56 becomes -1234, not -1235, because the fraction is cut toward zero.
  EXPECT_EQ(row["C_NUM"].AsInt64(), -1234);
  EXPECT_DOUBLE_EQ(row["C_NUM"].AsDouble(), -1234.56);
  EXPECT_EQ(row["C_DBL"].AsInt64(), 2);
  // BIGINT read through AsInt64 keeps 2^53 + 1 exact.
  EXPECT_EQ(row["C_BIG"].AsInt64(), 9007199254740993);
  EXPECT_DOUBLE_EQ(row["C_SMALL"].AsDouble(), -12.0);
}

// The results must equal the literal's double bit for bit. In floating point, 3 × 0.1 gives
// 0.30000000000000004, while 3 / 10 gives the double nearest 0.3.
TEST_F(FieldTest, ScaledNumbersReadAsTheNearestDouble) {
  struct Case {
    const char* literal;
    double expected;
  };
  const Case cases[] = {
      {"CAST(0.3 AS NUMERIC(9,1))", 0.3},
      {"CAST(-0.3 AS NUMERIC(9,1))", -0.3},
      {"CAST(0.0003 AS NUMERIC(9,4))", 0.0003},
      {"CAST(-1234.56 AS NUMERIC(18,2))", -1234.56},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.literal);
    // RDB$DATABASE has exactly one row, so each literal yields one fetched value.
    Statement statement(*transaction_, std::string("SELECT ") + c.literal + " FROM RDB$DATABASE");
    statement.Execute();
    ASSERT_TRUE(statement.Fetch());
    EXPECT_EQ(statement[0].GetDouble(), c.expected);  // exactly, not just within a few ulps
    EXPECT_EQ(statement[0].AsDouble(), c.expected);
  }
}

TEST_F(FieldTest, ReadingAColumnAsAnUnfittingTypeFails) {
  auto row = Row(1);
  EXPECT_THROW(row["C_INT"].GetDate(), DbError);
  EXPECT_THROW(row["C_VC"].GetInt32(), DbError);
  EXPECT_THROW(row["C_NUM"].GetInt64(), DbError);  // would lose the fraction
  EXPECT_THROW(row["C_VC"].AsDouble(), DbError);
  EXPECT_THROW(row["C_BIG"].GetInt32(), DbError);  // out of range
  // An unknown name throws at the lookup, before any getter is called.
  EXPECT_THROW(row["NO_SUCH_COLUMN"], DbError);
}

// The server upper-cases unquoted aliases, so Amount and AMOUNT both become AMOUNT. Lookup ignores
// case and takes the first match, index 0, so "aMoUnT" reads C_INT (123456) and not C_SMALL. The
// quoted "Mixed" keeps its case but is still found as "mixed".
TEST_F(FieldTest, ColumnsAreFoundByAliasWithoutRegardToCaseFirstMatchWins) {
  Statement statement(
      *transaction_,
      "SELECT C_INT AS Amount, C_SMALL AS AMOUNT, C_VC AS \"Mixed\" FROM ALL_TYPES WHERE ID = 1");
  statement.Execute();
  ASSERT_TRUE(statement.Fetch());
  EXPECT_EQ(statement.ColumnCount(), 3u);
  EXPECT_EQ(statement.Column(1).name, "AMOUNT");
  // Under an alias, relation and fieldName still report the underlying table and column.
  EXPECT_EQ(statement.Column(0).relation, "ALL_TYPES");
  EXPECT_EQ(statement.Column(0).fieldName, "C_INT");
  EXPECT_EQ(statement.FindColumn("amount"), 0u);
  EXPECT_EQ(statement["aMoUnT"].AsInt64(), 123456);
  EXPECT_EQ(statement["mixed"].AsString(), "Año: 5 € á");
  // ID = 1 matches a single row, so a second Fetch finds nothing.
  EXPECT_FALSE(statement.Fetch());
}

}  // namespace
}  // namespace ovisto::fb
