#pragma once
// Small text helpers of the REST layer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ovisto::dsrest {

// %XX sequences become their byte; a '%' not followed by two hex digits stays as
// it is. With plusIsSpace (query strings) '+' becomes a blank.
std::string PercentDecode(std::string_view text, bool plusIsSpace = false);

// Decimal integer text with an optional sign, within the 32-bit signed range.
std::optional<std::int32_t> ParseInt32(std::string_view text);

}  // namespace ovisto::dsrest
