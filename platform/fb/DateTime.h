#pragma once

#include "platform/rtl/DateTime.h"

namespace ovisto::fb {

// Plain calendar values as the server stores them, and their conversion to and from the run-time
// layer's TDateTime.
struct Date {
  int year = 0;
  int month = 0;
  int day = 0;
  friend bool operator==(const Date&, const Date&) = default;
};

struct Time {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int fraction = 0;  // 1/10000 s
  friend bool operator==(const Time&, const Time&) = default;
};

struct Timestamp {
  Date date;
  Time time;
  friend bool operator==(const Timestamp&, const Timestamp&) = default;
};

// To the millisecond: the server's 1/10000 s below a millisecond are dropped.
Timestamp ToTimestamp(rtl::TDateTime value);
// Raises rtl::EConvertError for a value that is no real date and time.
rtl::TDateTime ToDateTime(const Timestamp& timestamp);

}  // namespace ovisto::fb
