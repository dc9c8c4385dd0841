#pragma once

#include <string_view>

namespace ovisto::rtl {

// Equality of two UTF-8 texts under Unicode default case folding ("Núñez" == "NÚÑEZ"); for
// ASCII-only comparison see AsciiCase.h.
bool EqualsIgnoringUnicodeCase(std::string_view a, std::string_view b);

}  // namespace ovisto::rtl
