#include "platform/fb/detail/NamedParameters.h"

#include <algorithm>

#include "platform/fb/DbError.h"
#include "platform/fb/detail/SqlScanner.h"
#include "platform/fb/detail/Status.h"
#include "platform/rtl/AsciiCase.h"

namespace ovisto::fb::detail {

// Rewrites :NAME parameters to '?' and records the upper-cased name of each occurrence in order,
// plus each distinct name once in order of first use. Literals and comments are copied unchanged,
// so a colon inside them is not a parameter.
ParsedSql ParseNamedParameters(std::string_view sql) {
  ParsedSql parsed;
  parsed.sql.reserve(sql.size());
  for (std::size_t pos = 0; pos < sql.size();) {
    const auto next = SkipLiteralOrComment(sql, pos);
    if (next != pos) {
      parsed.sql.append(sql.substr(pos, next - pos));
      pos = next;
      continue;
    }
    const char c = sql[pos];
    if (c == '?') {
      throw DbError(Quoted("prepare", FirstLine(sql)),
                    "positional parameter '?' found; use named parameters (:NAME)");
    }
    // E.g. "A = :a OR B = :A" becomes "A = ? OR B = ?" with positions A, A and names A; a colon
    // not followed by a letter or '_' is copied as it is.
    if (c == ':' && pos + 1 < sql.size() && IsIdentifierStart(sql[pos + 1])) {
      auto end = pos + 1;
      while (end < sql.size() && IsIdentifierChar(sql[end])) ++end;
      auto name = rtl::ToUpperAscii(sql.substr(pos + 1, end - pos - 1));
      if (std::find(parsed.names.begin(), parsed.names.end(), name) == parsed.names.end()) {
        parsed.names.push_back(name);
      }
      parsed.positions.push_back(std::move(name));
      parsed.sql += '?';
      pos = end;
      continue;
    }
    parsed.sql += c;
    ++pos;
  }
  return parsed;
}

}  // namespace ovisto::fb::detail
