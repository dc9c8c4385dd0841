#pragma once

#include <string>
#include <string_view>

namespace ovisto::fb::detail {

// Connection character sets this layer converts: text inside the programs is UTF-8.
enum class Charset { None, Utf8, Win1252 };

// Throws DbError for a character set this layer cannot convert.
Charset ParseCharset(std::string_view name);
short CharsetId(Charset charset);  // the server's RDB$CHARACTER_SET_ID
std::string ToUtf8(Charset charset, std::string_view text);
std::string FromUtf8(Charset charset, std::string_view text);

inline constexpr short kOctetsCharsetId = 1;

}  // namespace ovisto::fb::detail
