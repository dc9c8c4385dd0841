#pragma once

#include <string>
#include <string_view>

namespace ovisto {

// Cleans a request text before it is parsed: the text in Unicode normalisation form D, of which
// only white space (tab, line feed, vertical tab, form feed, carriage return, blank), letters,
// decimal digits, punctuation and symbols remain (combining marks, other controls and special
// spaces are dropped, so "ñ" becomes "n"); then every ' / \ = * % becomes a blank.
// Input and output are UTF-8; malformed input bytes are dropped. Never throws for any input.
std::string SanitizeParams(std::string_view utf8);

}  // namespace ovisto
