/*
 * Finds where SQL literals, quoted identifiers and comments start and end, so that parameter
 * parsing and script splitting can skip over them; WithoutComments uses the same scan to blank out
 * comments.
 */
#include "platform/fb/detail/SqlScanner.h"

namespace ovisto::fb::detail {

namespace {

char ClosingDelimiter(char open) {
  switch (open) {
    case '(': return ')';
    case '[': return ']';
    case '{': return '}';
    case '<': return '>';
    default: return open;
  }
}

std::size_t EndOf(std::string_view sql, std::size_t from, std::string_view closing) {
  const auto end = sql.find(closing, from);
  // An unterminated literal or comment runs to the end of the text.
  return end == std::string_view::npos ? sql.size() : end + closing.size();
}

}  // namespace

// '$' and digits may follow but not start an identifier.
bool IsIdentifierStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsIdentifierChar(char c) {
  return IsIdentifierStart(c) || (c >= '0' && c <= '9') || c == '$';
}

bool IsCommentAt(std::string_view sql, std::size_t pos) {
  const auto rest = sql.substr(pos);
  return rest.starts_with("--") || rest.starts_with("/*");
}

std::size_t SkipLiteralOrComment(std::string_view sql, std::size_t pos) {
  if (pos >= sql.size()) return pos;
  const auto rest = sql.substr(pos);
  if (rest.starts_with("--")) {  // up to the line break, which stays with the code
    const auto lineEnd = sql.find('\n', pos);
    return lineEnd == std::string_view::npos ? sql.size() : lineEnd;
  }
  if (rest.starts_with("/*")) return EndOf(sql, pos + 2, "*/");
  // q'<d>...<d>' where <d> is any character, brackets closing with their partner.
  const bool startsWord = pos == 0 || !IsIdentifierChar(sql[pos - 1]);
  if ((rest[0] == 'q' || rest[0] == 'Q') && startsWord && rest.size() >= 3 && rest[1] == '\'') {
    const char closing[] = {ClosingDelimiter(rest[2]), '\'', '\0'};
    return EndOf(sql, pos + 3, closing);
  }
  // A doubled quote inside a literal closes it and opens the next one: same result.
  if (rest[0] == '\'') return EndOf(sql, pos + 1, "'");
  if (rest[0] == '"') return EndOf(sql, pos + 1, "\"");
  return pos;
}

std::string WithoutComments(std::string_view sql) {
  std::string result;
  result.reserve(sql.size());
  for (std::size_t pos = 0; pos < sql.size();) {
    const auto next = SkipLiteralOrComment(sql, pos);
    if (next == pos) {
      result += sql[pos++];
      continue;
    }
    if (IsCommentAt(sql, pos)) {
      result += ' ';
    } else {
      result.append(sql.substr(pos, next - pos));
    }
    pos = next;
  }
  return result;
}

}  // namespace ovisto::fb::detail
