#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ovisto::console {

// Decodes one line of the uuencode alphabet: a length character (the number of bytes), then
// four characters for every three bytes, six bits each, most significant first. A character
// stands for its code minus 32, masked to six bits, so both the blank and the backquote stand
// for 0. Characters after the last group (a line end, padding) are ignored.
//
// Nothing when the line is empty, holds a character outside the alphabet (codes 32 to 96) or
// is too short for the bytes its length character announces. Pure function, any thread.
std::optional<std::string> UuDecode(std::string_view line);

}  // namespace ovisto::console
