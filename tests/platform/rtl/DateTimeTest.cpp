/*
 * Checks date arithmetic that stores a moment as a double: the whole part counts days from day 0,
 * 30 December 1899, and the fraction is the time of day. Parameterised cases pin day numbers both
 * ways and reject impossible dates. Further tests cover leap years, the error text, values before
 * day 0, millisecond round trips, rounding near midnight, range limits, splitting a value and the
 * local clock.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "platform/rtl/ConvertError.h"
#include "platform/rtl/DateTime.h"

namespace ovisto::rtl {
namespace {

struct DateCase {
  int year, month, day;
  double serial;
};

class DateSerialTest : public testing::TestWithParam<DateCase> {};

TEST_P(DateSerialTest, EncodesAndDecodesTheDayNumber) {
  const DateCase& c = GetParam();
  EXPECT_EQ(EncodeDate(c.year, c.month, c.day), c.serial);
  const DateTimeParts parts = DecodeDateTime(c.serial);
  EXPECT_EQ(parts.year, c.year);
  EXPECT_EQ(parts.month, c.month);
  EXPECT_EQ(parts.day, c.day);
  EXPECT_EQ(parts.hour, 0);
}

// Counting from day 0: 31 December 1899 is 1 and 1 January 1900 is 2. Adding 31 days of January
// and 28 of February gives 61.
INSTANTIATE_TEST_SUITE_P(Days, DateSerialTest,
                         testing::Values(DateCase{1899, 12, 30, 0}, DateCase{1899, 12, 31, 1},
                                         DateCase{1899, 12, 29, -1}, DateCase{1899, 12, 1, -29},
                                         DateCase{1800, 1, 1, -36522},
                                         DateCase{1900, 3, 1, 61},  // 1900 has no 29 February
                                         DateCase{2000, 1, 1, 36526}, DateCase{2024, 2, 29, 45351},
                                         DateCase{2024, 3, 5, 45356}, DateCase{1, 1, 1, -693593},
                                         DateCase{9999, 12, 31, 2958465}));

struct BadDate {
  int year, month, day;
};

class BadDateTest : public testing::TestWithParam<BadDate> {};

TEST_P(BadDateTest, IsRejected) {
  const BadDate& c = GetParam();
  double ignored = 0;
  EXPECT_FALSE(TryEncodeDate(c.year, c.month, c.day, ignored));
  EXPECT_THROW(EncodeDate(c.year, c.month, c.day), EConvertError);
}

// Besides impossible days, month 0, day 0 and years outside 1 to 9999 are refused.
INSTANTIATE_TEST_SUITE_P(Days, BadDateTest,
                         testing::Values(BadDate{2024, 2, 30}, BadDate{2023, 2, 29},
                                         BadDate{1900, 2, 29}, BadDate{2024, 4, 31},
                                         BadDate{2024, 13, 1}, BadDate{2024, 0, 1},
                                         BadDate{2024, 1, 0}, BadDate{0, 1, 1},
                                         BadDate{10000, 1, 1}));

TEST(DateTimeTest, LeapYears) {
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(2023));
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(2100, 2), 28);
}

TEST(DateTimeTest, BadDateMessageNamesTheDate) {
  try {
    EncodeDate(2024, 2, 31);
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Invalid date: day 31, month 2, year 2024");
  }
}

// For -1.25 the day part is -1 (29 December), and the 0.25 of a day (six hours) is added away from
// zero. For -0.5 the day part cuts to 0, and the fraction 0.5 is noon.
TEST(DateTimeTest, TimeOfDayCountsAwayFromZeroBeforeDayZero) {
  const DateTimeParts morning{1899, 12, 29, 6, 0, 0, 0};
  EXPECT_EQ(EncodeDateTime(morning), -1.25);
  const DateTimeParts back = DecodeDateTime(-1.25);
  EXPECT_EQ(back.day, 29);
  EXPECT_EQ(back.hour, 6);
  // Between -1 and 0 the day is still day 0.
  EXPECT_EQ(DecodeDateTime(-0.5).day, 30);
  EXPECT_EQ(DecodeDateTime(-0.5).hour, 12);
}

TEST(DateTimeTest, RoundTripsEveryPartToTheMillisecond) {
  const DateTimeParts in{2024, 3, 5, 17, 4, 9, 123};
  const DateTimeParts out = DecodeDateTime(EncodeDateTime(in));
  EXPECT_EQ(out.year, 2024);
  EXPECT_EQ(out.month, 3);
  EXPECT_EQ(out.day, 5);
  EXPECT_EQ(out.hour, 17);
  EXPECT_EQ(out.minute, 4);
  EXPECT_EQ(out.second, 9);
  EXPECT_EQ(out.millisecond, 123);
}

TEST(DateTimeTest, AValueJustBelowMidnightRoundsToTheNextDay) {
  // 1e-10 of a day is about 0.0000086 ms. Rounding to whole milliseconds therefore lands exactly
  // on midnight of serial 45356.
  const DateTimeParts parts = DecodeDateTime(45356.0 - 1e-10);
  EXPECT_EQ(parts.day, 5);
  EXPECT_EQ(parts.hour, 0);
  EXPECT_EQ(parts.millisecond, 0);
}

TEST(DateTimeTest, RejectsImpossibleTimesAndValues) {
  double ignored = 0;
  EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, ignored));
  EXPECT_FALSE(TryEncodeTime(0, 60, 0, 0, ignored));
  EXPECT_FALSE(TryEncodeTime(0, 0, 60, 0, ignored));
  EXPECT_FALSE(TryEncodeTime(0, 0, 0, 1000, ignored));
  EXPECT_THROW(EncodeTime(-1, 0, 0), EConvertError);
  EXPECT_THROW(DecodeDateTime(NAN), EConvertError);
  EXPECT_THROW(DecodeDateTime(INFINITY), EConvertError);
  EXPECT_THROW(DecodeDateTime(kMaxDateTime + 1), EConvertError);
  EXPECT_THROW(DecodeDateTime(kMinDateTime - 1), EConvertError);
}

TEST(DateTimeTest, ReplaceTimeKeepsTheDay) {
  const double day = EncodeDate(2024, 12, 25);
  EXPECT_EQ(ReplaceTime(day + 0.75, 0.4375), day + 0.4375);
  // The day part -2 is kept, and its fraction is replaced with 0.25 on the same side of zero.
  // TimeOf returns the fraction as a positive 0.5.
  EXPECT_EQ(ReplaceTime(-2.5, 0.25), -2.25);
  EXPECT_EQ(DateOf(day + 0.75), day);
  EXPECT_EQ(TimeOf(-2.5), 0.5);
}

TEST(DateTimeTest, NowIsTodayOnTheLocalClock) {
  const double today = Date();
  const double now = Now();
  EXPECT_GE(now, today);
  // The 1e-6 day (about 86 ms) of slack allows midnight to pass between the two calls.
  EXPECT_LT(now - today, 1.0 + 1e-6);
  EXPECT_GT(today, EncodeDate(2024, 1, 1));
}

}  // namespace
}  // namespace ovisto::rtl
