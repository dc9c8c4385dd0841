#pragma once

// Case of ASCII letters only: every other byte, UTF-8 sequences included, is kept as it is.
// For keywords, names and header values; texts of people (logins, names) compare with
// EqualsIgnoringUnicodeCase (UnicodeCase.h).

#include <string>
#include <string_view>

namespace ovisto::rtl {

char ToLowerAscii(char c);
char ToUpperAscii(char c);
std::string ToLowerAscii(std::string_view text);
std::string ToUpperAscii(std::string_view text);
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace ovisto::rtl
