#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ovisto::fb::detail {

// When a string literal ('...', q'{...}'), a quoted identifier ("...") or a comment (-- to the
// end of the line, /* ... */) starts at `pos`, returns the position just after it (the end of
// the text when it is not closed); otherwise returns `pos`.
std::size_t SkipLiteralOrComment(std::string_view sql, std::size_t pos);

bool IsCommentAt(std::string_view sql, std::size_t pos);

// The text with its comments replaced by one blank each; literals stay.
std::string WithoutComments(std::string_view sql);

bool IsIdentifierStart(char c);
bool IsIdentifierChar(char c);

}  // namespace ovisto::fb::detail
