#pragma once

#include <string>
#include <string_view>

#include "service/frame/RowConversion.h"

namespace ovisto {

// The text without blanks and control characters (every byte up to 0x20) at either end.
std::string TrimmedText(std::string_view text);

// A text column answered trimmed at both ends (NULL gives the empty text).
AnswerField AsTrimmedString(std::string key, std::string column);

}  // namespace ovisto
