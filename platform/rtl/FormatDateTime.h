#pragma once

#include <string>
#include <string_view>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"

namespace ovisto::rtl {

// Formats a moment by a pattern with the date-time letters of the Delphi run-time library
// (letters in either case):
//   d dd        day, without / with leading zero     m mm   month (minutes right after h/hh)
//   yy yyyy     year in two / four digits (y and yy give two digits, three or more give four)
//   h hh        hour 0..23                           n nn   minute
//   s ss        second                               z zz zzz  millisecond (pad to 1, 2, 3)
//   c           short date, then a blank and the long time unless the time is 00:00:00.000
//   ddddd       short date     t / tt   short / long time format
//   /           the date separator of `settings`     :      the time separator
//   "text" 'text'  copied as they stand; any other character is copied too.
// An empty pattern means "c". Day and month names, eras and AM/PM markers are not
// available and raise EConvertError, as does a value DecodeDateTime rejects.
std::string FormatDateTime(std::string_view pattern, TDateTime value,
                           const FormatSettings& settings);

// FormatDateTime("c"): the short date, followed by the time when it is not midnight.
std::string DateTimeToStr(TDateTime value, const FormatSettings& settings);

}  // namespace ovisto::rtl
