/*
 * Builds the two preset FormatSettings and reads the date order from the first d, m or y of the
 * short date format, in either case: "yyyy-mm-dd" gives YearMonthDay, and a format with none of
 * them gives DayMonthYear.
 */
#include "platform/rtl/FormatSettings.h"

#include <cctype>

namespace ovisto::rtl {

FormatSettings DefaultFormatSettings() {
  return FormatSettings{};
}

FormatSettings ServiceFormatSettings() {
  FormatSettings settings;
  settings.dateSeparator = '-';
  return settings;
}

DateOrder ShortDateOrder(const FormatSettings& settings) {
  for (const char c : settings.shortDateFormat) {
    switch (std::tolower(static_cast<unsigned char>(c))) {
      case 'd': return DateOrder::DayMonthYear;
      case 'm': return DateOrder::MonthDayYear;
      case 'y': return DateOrder::YearMonthDay;
      default: break;
    }
  }
  return DateOrder::DayMonthYear;
}

}  // namespace ovisto::rtl
