/*
 * Table-driven checks of ParseNamedParameters. It replaces each :name outside string literals,
 * quoted identifiers, comments and q-strings with ?. positions holds one upper-cased name per ? in
 * order, repeats included. names holds each distinct name once, in first-use order. A colon
 * without a name, and anything after an unclosed literal, stay as written. A bare ? in the SQL is
 * refused.
 */
#include <gtest/gtest.h>

#include "platform/fb/DbError.h"
#include "platform/fb/detail/NamedParameters.h"

namespace ovisto::fb::detail {
namespace {

struct Case {
  const char* label;
  const char* sql;
  const char* expectedSql;
  std::vector<std::string> positions;
  std::vector<std::string> names;
};

// In "repeated, any case", :x and :X fold to X, which gives three positions but one name. In
// "colon without name", the :2 inside A[1:2] is not taken as a name.
TEST(NamedParametersTest, RewritesNamesOutsideLiteralsAndComments) {
  const Case cases[] = {
      {"plain",
       "SELECT * FROM T WHERE A = :A AND B = :b_2",
       "SELECT * FROM T WHERE A = ? AND B = ?",
       {"A", "B_2"},
       {"A", "B_2"}},
      {"repeated, any case",
       "SELECT :x, :X, :x FROM R",
       "SELECT ?, ?, ? FROM R",
       {"X", "X", "X"},
       {"X"}},
      {"string literal",
       "SELECT 'a:b :C' FROM R WHERE X = :D",
       "SELECT 'a:b :C' FROM R WHERE X = ?",
       {"D"},
       {"D"}},
      {"doubled quote in literal",
       "SELECT 'it''s :NOT' || :YES FROM R",
       "SELECT 'it''s :NOT' || ? FROM R",
       {"YES"},
       {"YES"}},
      {"quoted identifier",
       "SELECT \"A:B\" FROM R WHERE Y = :P",
       "SELECT \"A:B\" FROM R WHERE Y = ?",
       {"P"},
       {"P"}},
      {"line comment",
       "SELECT 1 -- :NOT here\nFROM R WHERE Z = :Q",
       "SELECT 1 -- :NOT here\nFROM R WHERE Z = ?",
       {"Q"},
       {"Q"}},
      {"block comment",
       "SELECT /* :NOT\n :NEITHER */ :R FROM T",
       "SELECT /* :NOT\n :NEITHER */ ? FROM T",
       {"R"},
       {"R"}},
      {"q-string",
       "SELECT q'{it's :NOT}' , :S FROM T",
       "SELECT q'{it's :NOT}' , ? FROM T",
       {"S"},
       {"S"}},
      {"colon without name", "SELECT A[1:2], : FROM T", "SELECT A[1:2], : FROM T", {}, {}},
      {"names in first-use order",
       "UPDATE T SET A = :B WHERE C = :A OR D = :B",
       "UPDATE T SET A = ? WHERE C = ? OR D = ?",
       {"B", "A", "B"},
       {"B", "A"}},
      {"unclosed literal", "SELECT ':X", "SELECT ':X", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto parsed = ParseNamedParameters(c.sql);
    EXPECT_EQ(parsed.sql, c.expectedSql);
    EXPECT_EQ(parsed.positions, c.positions);
    EXPECT_EQ(parsed.names, c.names);
  }
}

TEST(NamedParametersTest, RefusesPositionalParameter) {
  // A ? in the SQL itself throws, while one inside a string literal is left alone.
  EXPECT_THROW(ParseNamedParameters("SELECT * FROM T WHERE A = ?"), DbError);
  EXPECT_NO_THROW(ParseNamedParameters("SELECT '?' FROM T"));
}

}  // namespace
}  // namespace ovisto::fb::detail
