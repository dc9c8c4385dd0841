#pragma once

#include <string>

namespace ovisto::rtl {

enum class DateOrder { DayMonthYear, MonthDayYear, YearMonthDay };

// The separators and formats that date and number conversions follow. Always passed
// explicitly: nothing here reads or changes a process-wide locale.
// In the format texts '/' stands for dateSeparator and ':' for timeSeparator.
struct FormatSettings {
  char decimalSeparator = '.';
  char dateSeparator = '/';
  char timeSeparator = ':';
  std::string shortDateFormat = "dd/mm/yyyy";  // also fixes the order of day, month and year
  std::string shortTimeFormat = "hh:nn";
  std::string longTimeFormat = "hh:nn:ss";
  // Two-digit years are read within this many years around the current year.
  int twoDigitYearCenturyWindow = 50;
};

// '.' decimal, '/' between day, month and year: what the console uses.
FormatSettings DefaultFormatSettings();

// The service's settings: as the default but '-' between day, month and year.
FormatSettings ServiceFormatSettings();

// Order of day, month and year in the short date format (first of d, m, y decides).
DateOrder ShortDateOrder(const FormatSettings& settings);

}  // namespace ovisto::rtl
