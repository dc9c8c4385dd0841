#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shared/log/LogWriter.h"

namespace ovisto {

inline constexpr std::size_t kLogRecordSize = 500;  // 498 bytes of text + CR LF

// One log record: "<time>, <level>, <user>, <origin>, <text>" in WIN1252, padded with blanks
// or cut to 498 bytes, then CR LF. Commas in the text become blanks; control characters
// (CR, LF, TAB...) in user, origin and text become blanks, so a record can neither be split
// nor forged. Inputs are UTF-8; the cut never splits a character, since WIN1252 has one byte
// per character.
std::string FormatLogRecord(std::string_view timeText, LogLevel level, std::string_view user,
                            std::string_view origin, std::string_view text);

}  // namespace ovisto
