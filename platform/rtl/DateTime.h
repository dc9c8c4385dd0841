#pragma once

namespace ovisto::rtl {

// A moment as days since 30-12-1899 00:00 (day 0); the fraction is the time of day.
// Days before day 0 are negative, and their time of day still counts away from zero:
// -1.25 is 29-12-1899 06:00.
using TDateTime = double;

struct DateTimeParts {
  int year = 1899;
  int month = 12;
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

inline constexpr TDateTime kMinDateTime = -693593.0;  // 01-01-0001 00:00:00.000
inline constexpr TDateTime kMaxDateTime =
    2958465.0 + 86399999.0 / 86400000.0;  // 31-12-9999 23:59:59.999

bool IsLeapYear(int year);
// 0 when the month is out of 1..12.
int DaysInMonth(int year, int month);

// Years 1..9999; false (and `result` untouched) for an impossible day.
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
// Hour 0..23, minute and second 0..59, millisecond 0..999.
bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& result);
bool TryEncodeDateTime(const DateTimeParts& parts, TDateTime& result);

// As the Try forms; an impossible value raises EConvertError naming it.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond = 0);
TDateTime EncodeDateTime(const DateTimeParts& parts);

// Rounded to the millisecond. Raises EConvertError for NaN or a value outside
// kMinDateTime..kMaxDateTime.
DateTimeParts DecodeDateTime(TDateTime value);

// Day part and time part; ReplaceTime keeps the day of `value` and takes the time of day
// of `time` (both follow the sign rule above).
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);
TDateTime ReplaceTime(TDateTime value, TDateTime time);

// The local clock in the local time zone, to the millisecond; Date() is today at 00:00.
TDateTime Now();
TDateTime Date();

}  // namespace ovisto::rtl
