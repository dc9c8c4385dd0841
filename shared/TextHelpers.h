#pragma once

// Text helpers shared by both programs. Texts are UTF-8; lengths count characters, which is
// what a length in 8-bit WIN1252 text counts once the text is converted.

#include <string>
#include <string_view>

#include "shared/SpecialFolders.h"

namespace ovisto {

// The text lower-cased, then its first character upper-cased ("mADRID" -> "Madrid",
// "ñandú" -> "Ñandú"). An empty text comes back empty.
std::string Capitalize(std::string_view text);

// Puts the whole fill in front of the text until its length reaches the width; with a fill of
// more than one character the result can pass the width. An empty fill or a width the text
// already reaches returns the text unchanged.
std::string PadLeft(std::string_view text, std::string_view fill, int width);

}  // namespace ovisto
