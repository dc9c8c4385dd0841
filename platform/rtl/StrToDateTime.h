#pragma once

#include <string_view>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"

namespace ovisto::rtl {

// Reads a date and time the way the Delphi run-time library does:
//   date [blank time] | time
//   date = n sep n [sep n] [sep]   in the order of the short date format, sep the settings'
//          date separator; without the third number the year is the current one;
//          a year of one or two digits is placed by ExpandTwoDigitYear
//   time = h [: n [: s [decimal ms]]]  with the settings' time and decimal separators
// Blanks may stand around every number and separator. The whole text must be used.
bool TryStrToDateTime(std::string_view text, TDateTime& result, const FormatSettings& settings);

// As TryStrToDateTime; failure raises EConvertError "'<text>' is not a valid date and time".
TDateTime StrToDateTime(std::string_view text, const FormatSettings& settings);

// Year of one or two digits read in `currentYear`: the century is chosen so that the year
// lies in [currentYear - window, currentYear - window + 100); a window of 0 keeps the
// current century.
int ExpandTwoDigitYear(int year, int currentYear, int window);

}  // namespace ovisto::rtl
