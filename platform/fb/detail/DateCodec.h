#pragma once

#include <string>

#include <ibase.h>

#include "platform/fb/DateTime.h"

namespace ovisto::fb::detail {

// Server encodings: ISC_DATE counts days since 17-11-1858, ISC_TIME 1/10000 s since midnight.
// The encoders throw DbError for values that are not a real date or time of day.
ISC_DATE EncodeDate(const Date& date);
ISC_TIME EncodeTime(const Time& time);
ISC_TIMESTAMP EncodeTimestamp(const Timestamp& timestamp);
Date DecodeDate(ISC_DATE value);
Time DecodeTime(ISC_TIME value);
Timestamp DecodeTimestamp(const ISC_TIMESTAMP& value);

// As the server casts them to text: 2024-03-01, 13:05:09.0500, 2024-03-01 13:05:09.0500.
std::string FormatDate(const Date& date);
std::string FormatTime(const Time& time);
std::string FormatTimestamp(const Timestamp& timestamp);

}  // namespace ovisto::fb::detail
