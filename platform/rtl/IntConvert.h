#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ovisto::rtl {

// Reads a 32-bit integer as the Delphi run-time library does: leading blanks, an optional
// '+' or '-', then decimal digits, or hexadecimal digits after '$', 'x', 'X', '0x' or '0X'.
// Nothing may follow. Decimal values must lie in -2147483648..2147483647; hexadecimal ones
// may use all 32 bits ("$FFFFFFFF" is -1).
bool TryStrToInt(std::string_view text, std::int32_t& result);

// As TryStrToInt; failure raises EConvertError "'<text>' is not a valid integer value".
std::int32_t StrToInt(std::string_view text);

std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback);

std::string IntToStr(std::int64_t value);

}  // namespace ovisto::rtl
