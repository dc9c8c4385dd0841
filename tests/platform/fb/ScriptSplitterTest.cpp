/*
 * Table-driven checks of SplitScript. It cuts a script into ScriptStatement records at the current
 * terminator and ignores terminators inside literals, quoted identifiers and comments. Each record
 * carries its kind (Sql, Commit or Rollback), the trimmed text without terminator, its starting
 * line and a 1-based ordinal. SET TERM changes the terminator and yields no record. Empty
 * statements and comment-only text yield none.
 */
#include <gtest/gtest.h>

#include "platform/fb/detail/ScriptSplitter.h"

namespace ovisto::fb::detail {
namespace {

using Kind = ScriptStatement::Kind;

struct Expected {
  Kind kind;
  std::string text;
  std::size_t line;
};

struct Case {
  const char* label;
  const char* script;
  std::vector<Expected> statements;
};

TEST(ScriptSplitterTest, SplitsOnTerminatorOutsideLiteralsAndComments) {
  const Case cases[] = {
      {"two statements",
       "CREATE TABLE T (A INT);\nINSERT INTO T VALUES (1);\n",
       {{Kind::Sql, "CREATE TABLE T (A INT)", 1}, {Kind::Sql, "INSERT INTO T VALUES (1)", 2}}},
      {"terminator in literal and comments",
       "INSERT INTO T VALUES ('a;b'); -- c;d\n/* e;\nf */ INSERT INTO T VALUES (\"x;\");",
       {{Kind::Sql, "INSERT INTO T VALUES ('a;b')", 1},
        {Kind::Sql, "INSERT INTO T VALUES (\"x;\")", 3}}},
      {"commit and rollback",
       "INSERT INTO T VALUES (1);\ncommit work;\nCOMMIT;\nRollback;",
       {{Kind::Sql, "INSERT INTO T VALUES (1)", 1},
        {Kind::Commit, "commit work", 2},
        {Kind::Commit, "COMMIT", 3},
        {Kind::Rollback, "Rollback", 4}}},
      {"last statement without terminator",
       "SELECT 1 FROM R;\nSELECT 2 FROM R\n",
       {{Kind::Sql, "SELECT 1 FROM R", 1}, {Kind::Sql, "SELECT 2 FROM R", 2}}},
      {"empty statements and comments only", ";;\n-- only a comment\n;  /* and another */", {}},
      {"set term",
       "SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN EXIT; END^\nSET TERM ; ^\nCOMMIT;",
       {{Kind::Sql, "CREATE PROCEDURE P AS BEGIN EXIT; END", 2}, {Kind::Commit, "COMMIT", 4}}},
      {"multi-character terminator",
       "set term !! ;\nEXECUTE BLOCK AS BEGIN END!!\nset term ; !!\nSELECT 1 FROM R;",
       {{Kind::Sql, "EXECUTE BLOCK AS BEGIN END", 2}, {Kind::Sql, "SELECT 1 FROM R", 4}}},
      {"commit is a word, not a prefix",
       "COMMITTED_ROWS_UPDATE;",
       {{Kind::Sql, "COMMITTED_ROWS_UPDATE", 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto statements = SplitScript(c.script);
    ASSERT_EQ(statements.size(), c.statements.size());
    for (std::size_t i = 0; i < statements.size(); ++i) {
      EXPECT_EQ(statements[i].kind, c.statements[i].kind) << i;
      EXPECT_EQ(statements[i].text, c.statements[i].text) << i;
      EXPECT_EQ(statements[i].line, c.statements[i].line) << i;
      // Ordinals count only the returned statements, so skipped SET TERM lines do not use up
      // numbers.
      EXPECT_EQ(statements[i].ordinal, i + 1) << i;
    }
  }
}

}  // namespace
}  // namespace ovisto::fb::detail
