#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ovisto::fb::detail {

// SQL with :NAME parameters rewritten for the server, which only knows positional '?'.
struct ParsedSql {
  std::string sql;                     // every :NAME replaced by '?'
  std::vector<std::string> positions;  // upper-case name of each '?', in order
  std::vector<std::string> names;      // distinct upper-case names, in order of first use
};

// ':' inside literals, quoted identifiers and comments is left alone; a ':' not followed by an
// identifier is kept as it is. A bare '?' is refused (DbError): parameters have names here.
ParsedSql ParseNamedParameters(std::string_view sql);

}  // namespace ovisto::fb::detail
