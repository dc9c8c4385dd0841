#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ovisto::fb::detail {

struct ScriptStatement {
  enum class Kind { Sql, Commit, Rollback };
  Kind kind = Kind::Sql;
  std::string text;         // without its terminator, trimmed
  std::size_t ordinal = 0;  // 1-based, counting every statement of the script but SET TERM
  std::size_t line = 0;     // 1-based line where the statement starts
};

// Splits a script on its terminator (initially ";") outside literals and comments.
// "SET TERM x ;" changes the terminator and is not returned; "COMMIT [WORK]" and
// "ROLLBACK [WORK]" come back as their own kinds; empty statements and comments are dropped;
// a last statement without terminator is kept.
std::vector<ScriptStatement> SplitScript(std::string_view script);

}  // namespace ovisto::fb::detail
