#pragma once

namespace ovisto::fb {

// Plain calendar values as the server stores them; conversion to TDateTime-like values is the
// business of the rtl layer.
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

}  // namespace ovisto::fb
