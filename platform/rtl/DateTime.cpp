/*
 * Converts between calendar parts and the day-number moments of DateTime.h. Encoding checks the
 * parts, turns the date into days from 01-01-1970 with DaysFromCivil, shifts them to day 0 and
 * joins the time of day as a fraction. Decoding rounds to whole milliseconds, checks the range,
 * and splits days and milliseconds back apart with CivilFromDays. Now reads the system clock
 * through the local time zone and encodes it the same way.
 */
#include "platform/rtl/DateTime.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/rtl/ConvertError.h"

namespace ovisto::rtl {
namespace {

// Times of day are fractions of this: 12:00 is 43,200,000 / 86,400,000 = 0.5.
constexpr long long kMsPerDay = 86'400'000;
// DecodeDateTime checks its whole-day count against these two bounds; they match kMinDateTime and
// the day part of kMaxDateTime.
constexpr long long kFirstDay = -693593;  // 01-01-0001
constexpr long long kLastDay = 2958465;   // 31-12-9999

// Days since 01-01-1970 of a proleptic Gregorian date (H. Hinnant's civil-day algorithm).
constexpr long long DaysFromCivil(long long year, int month, int day) {
  // Years are counted from March, so the leap day is the last day of its year and January and
  // February belong to the year before.
  year -= month <= 2 ? 1 : 0;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const long long yearOfEra = year - era * 400;
  const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(long long days, DateTimeParts& parts) {
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long dayOfEra = days - era * 146097;
  const long long yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long long mp = (5 * dayOfYear + 2) / 153;
  parts.day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  parts.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // mp counts months from March (0 = March), so January and February (mp 10 and 11) fall in the
  // next civil year.
  parts.year = static_cast<int>(yearOfEra + era * 400 + (parts.month <= 2 ? 1 : 0));
}

// A constant, not a value computed at start: declarations elsewhere turn date texts into days
// while the program's statics are still being initialised, in whatever order the linker chose.
constexpr long long kDayZeroFromEpoch = DaysFromCivil(1899, 12, 30);
static_assert(kDayZeroFromEpoch == -25569);

// A day part and a time of day joined the way the day numbering counts them.
TDateTime Join(TDateTime day, TDateTime timeOfDay) {
  // For a negative day the time counts away from zero: day -1 with 0.25 (06:00) gives -1.25.
  return day >= 0 ? day + timeOfDay : day - timeOfDay;
}

}  // namespace

bool IsLeapYear(int year) {
  // 2024 and 2000 are leap years; 1900 is not.
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
  // The month is checked through DaysInMonth, which gives 0 for an impossible month, so every day
  // fails the day test.
  if (year < 1 || year > 9999 || day < 1 || day > DaysInMonth(year, month)) return false;
  result = static_cast<TDateTime>(DaysFromCivil(year, month, day) - kDayZeroFromEpoch);
  return true;
}

bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& result) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      millisecond < 0 || millisecond > 999) {
    return false;
  }
  // The time is built as a whole number of milliseconds and divided once: 06:00 is 21,600,000 ms,
  // which gives 0.25.
  const long long ms = ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
  result = static_cast<TDateTime>(ms) / static_cast<TDateTime>(kMsPerDay);
  return true;
}

bool TryEncodeDateTime(const DateTimeParts& parts, TDateTime& result) {
  TDateTime day = 0;
  TDateTime time = 0;
  if (!TryEncodeDate(parts.year, parts.month, parts.day, day) ||
      !TryEncodeTime(parts.hour, parts.minute, parts.second, parts.millisecond, time)) {
    return false;
  }
  result = Join(day, time);
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime result = 0;
  if (!TryEncodeDate(year, month, day, result)) {
    throw EConvertError("Invalid date: day " + std::to_string(day) + ", month " +
                        std::to_string(month) + ", year " + std::to_string(year));
  }
  return result;
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
  TDateTime result = 0;
  if (!TryEncodeTime(hour, minute, second, millisecond, result)) {
    throw EConvertError("Invalid time: hour " + std::to_string(hour) + ", minute " +
                        std::to_string(minute) + ", second " + std::to_string(second) +
                        ", millisecond " + std::to_string(millisecond));
  }
  return result;
}

TDateTime EncodeDateTime(const DateTimeParts& parts) {
  return Join(EncodeDate(parts.year, parts.month, parts.day),
              EncodeTime(parts.hour, parts.minute, parts.second, parts.millisecond));
}

DateTimeParts DecodeDateTime(TDateTime value) {
  // Rounding to the millisecond first keeps 0.99999999999 from printing as 23:59:59.1000.
  const bool plausible = std::isfinite(value) && std::fabs(value) < 1e7;
  const long long ms = plausible ? std::llround(value * static_cast<double>(kMsPerDay)) : 0;
  // Division truncates toward zero to match the sign rule: -1.25 gives ms -108,000,000 and days -1
  // (29-12-1899), and the absolute remainder, 21,600,000 ms, gives 06:00.
  const long long days = ms / kMsPerDay;
  if (!plausible || days < kFirstDay || days > kLastDay) {
    throw EConvertError("Invalid date and time value: " + std::to_string(value));
  }
  DateTimeParts parts;
  CivilFromDays(days + kDayZeroFromEpoch, parts);
  long long msOfDay = std::llabs(ms) % kMsPerDay;
  parts.millisecond = static_cast<int>(msOfDay % 1000);
  msOfDay /= 1000;
  parts.second = static_cast<int>(msOfDay % 60);
  msOfDay /= 60;
  parts.minute = static_cast<int>(msOfDay % 60);
  parts.hour = static_cast<int>(msOfDay / 60);
  return parts;
}

TDateTime DateOf(TDateTime value) {
  return std::trunc(value);
}

TDateTime TimeOf(TDateTime value) {
  // fabs keeps the time of day positive for negative moments: TimeOf(-1.25) is 0.25, and
  // DateOf(-1.25) is -1.
  return std::fabs(value - std::trunc(value));
}

TDateTime ReplaceTime(TDateTime value, TDateTime time) {
  return Join(DateOf(value), TimeOf(time));
}

TDateTime Now() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  // Whole seconds go through localtime_r for the local calendar fields; the milliseconds come from
  // the remainder afterwards.
  const auto wholeSeconds = floor<seconds>(now);
  const std::time_t t = system_clock::to_time_t(wholeSeconds);
  std::tm local{};
  localtime_r(&t, &local);
  DateTimeParts parts;
  parts.year = local.tm_year + 1900;
  parts.month = local.tm_mon + 1;
  parts.day = local.tm_mday;
  parts.hour = local.tm_hour;
  parts.minute = local.tm_min;
  parts.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // leap second
  parts.millisecond = static_cast<int>(duration_cast<milliseconds>(now - wholeSeconds).count());
  // The local fields are checked by EncodeDateTime, which raises EConvertError if they fall
  // outside the encodable range.
  return EncodeDateTime(parts);
}

TDateTime Date() {
  return DateOf(Now());
}

}  // namespace ovisto::rtl
