#pragma once

#include <string>
#include <string_view>

namespace ovisto::rtl {

// Windows-1252 <-> UTF-8. The ERP databases and the log file keep 8-bit WIN1252 text;
// everything inside the programs is UTF-8.

// Every byte maps to a code point (the five bytes Windows leaves undefined map to the
// C1 control of the same value), so this never fails.
std::string Cp1252ToUtf8(std::string_view cp1252);

// Characters WIN1252 cannot hold become '?'; malformed UTF-8 sequences become '?' too.
std::string Utf8ToCp1252(std::string_view utf8);

}  // namespace ovisto::rtl
