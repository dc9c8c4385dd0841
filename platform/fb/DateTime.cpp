/*
 * Converts between the Date, Time and Timestamp structs and the server's encodings: a date is a
 * day count from kDateEpoch, and a time is a count of ticks of a ten-thousandth of a second since
 * midnight. Encoding checks its input and throws DbError with the formatted value, while decoding
 * does no checking. ToTimestamp and ToDateTime bridge to rtl::TDateTime, which holds milliseconds.
 */
#include <chrono>
#include <cstdio>

#include "platform/fb/DbError.h"
#include "platform/fb/detail/DateCodec.h"

namespace ovisto::fb::detail {

namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

constexpr sys_days kDateEpoch = std::chrono::year{1858} / 11 / 17;
constexpr ISC_TIME kTicksPerSecond = 10000;
constexpr ISC_TIME kTicksPerDay = 86400 * kTicksPerSecond;

// snprintf truncates anything past the buffer; FormatDate leaves d at 0, which its pattern does
// not use.
std::string Format(const char* pattern, int a, int b, int c, int d = 0) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, pattern, a, b, c, d);
  return buffer;
}

}  // namespace

ISC_DATE EncodeDate(const Date& date) {
  const year_month_day ymd{std::chrono::year{date.year},
                           std::chrono::month{static_cast<unsigned>(date.month)},
                           std::chrono::day{static_cast<unsigned>(date.day)}};
  // ok() rejects days that do not exist, such as February 30, and the year must lie between 1 and
  // 9999.
  if (!ymd.ok() || date.year < 1 || date.year > 9999) {
    throw DbError("encoding a date", "not a valid date: " + FormatDate(date));
  }
  // kDateEpoch itself encodes as 0 and the next day as 1; earlier dates give negative counts.
  return static_cast<ISC_DATE>((sys_days{ymd} - kDateEpoch).count());
}

ISC_TIME EncodeTime(const Time& time) {
  if (time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59 || time.second < 0 ||
      time.second > 59 || time.fraction < 0 || time.fraction >= static_cast<int>(kTicksPerSecond)) {
    throw DbError("encoding a time", "not a valid time of day: " + FormatTime(time));
  }
  // Example: 13:45:30 with fraction 5000 gives ((13*60+45)*60+30)*10000+5000 = 495305000.
  return static_cast<ISC_TIME>(((time.hour * 60 + time.minute) * 60 + time.second)) *
             kTicksPerSecond +
         static_cast<ISC_TIME>(time.fraction);
}

ISC_TIMESTAMP EncodeTimestamp(const Timestamp& timestamp) {
  return ISC_TIMESTAMP{EncodeDate(timestamp.date), EncodeTime(timestamp.time)};
}

Date DecodeDate(ISC_DATE value) {
  const year_month_day ymd{kDateEpoch + days{value}};
  return Date{static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
              static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

Time DecodeTime(ISC_TIME value) {
  // Values past one day wrap around; 495305000 decodes back to 13, 45, 30 and 5000.
  value %= kTicksPerDay;
  const auto seconds = static_cast<int>(value / kTicksPerSecond);
  return Time{seconds / 3600, seconds / 60 % 60, seconds % 60,
              static_cast<int>(value % kTicksPerSecond)};
}

Timestamp DecodeTimestamp(const ISC_TIMESTAMP& value) {
  return Timestamp{DecodeDate(value.timestamp_date), DecodeTime(value.timestamp_time)};
}

std::string FormatDate(const Date& date) {
  return Format("%04d-%02d-%02d", date.year, date.month, date.day);
}

std::string FormatTime(const Time& time) {
  return Format("%02d:%02d:%02d.%04d", time.hour, time.minute, time.second, time.fraction);
}

std::string FormatTimestamp(const Timestamp& timestamp) {
  return FormatDate(timestamp.date) + ' ' + FormatTime(timestamp.time);
}

}  // namespace ovisto::fb::detail

namespace ovisto::fb {

Timestamp ToTimestamp(rtl::TDateTime value) {
  const auto parts = rtl::DecodeDateTime(value);
  // Milliseconds become ticks by multiplying by 10, so 250 ms gives a fraction of 2500.
  return Timestamp{{parts.year, parts.month, parts.day},
                   {parts.hour, parts.minute, parts.second, parts.millisecond * 10}};
}

rtl::TDateTime ToDateTime(const Timestamp& timestamp) {
  rtl::DateTimeParts parts;
  parts.year = timestamp.date.year;
  parts.month = timestamp.date.month;
  parts.day = timestamp.date.day;
  parts.hour = timestamp.time.hour;
  parts.minute = timestamp.time.minute;
  parts.second = timestamp.time.second;
  // The last tick digit is dropped, so a fraction of 2507 gives 250 ms.
  parts.millisecond = timestamp.time.fraction / 10;
  return rtl::EncodeDateTime(parts);
}

}  // namespace ovisto::fb
