/*
 * Checks StrToDateTime on day-month-year texts with an optional time. Each result is printed back
 * with milliseconds under the service settings and compared. The current year comes from Now(), so
 * the expected value for a missing year and the two-digit year window are computed when the tests
 * run. Further tests cover the date separator taken from the settings, ExpandTwoDigitYear's window
 * rule, and the exact EConvertError message for texts that are not dates.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/rtl/ConvertError.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatDateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrToDateTime.h"

namespace ovisto::rtl {
namespace {

int ThisYear() {
  return DecodeDateTime(Now()).year;
}

// Printing down to milliseconds shows any stray fraction left in a parsed value.
std::string Printed(double value) {
  return FormatDateTime("dd/mm/yyyy hh:nn:ss.zzz", value, ServiceFormatSettings());
}

struct Accepted {
  std::string text;
  std::string expected;  // dd-mm-yyyy hh:nn:ss.zzz
};

class StrToDateTimeAcceptsTest : public testing::TestWithParam<Accepted> {};

TEST_P(StrToDateTimeAcceptsTest, ReadsTheMoment) {
  const Accepted& c = GetParam();
  EXPECT_EQ(Printed(StrToDateTime(c.text, ServiceFormatSettings())), c.expected) << c.text;
}

// Computed once when the program starts. The "25-12" case gets its year from here because a
// missing year means the current one.
const std::string kYear = std::to_string(ThisYear());

// Blanks around separators are accepted, and so is a trailing date separator. A lone hour sets
// only the hour, and a time with no date falls on day zero, 30-12-1899.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToDateTimeAcceptsTest,
    testing::Values(Accepted{"25-12-2024", "25-12-2024 00:00:00.000"},
                    Accepted{"25-12-2024 10:30:00", "25-12-2024 10:30:00.000"},
                    Accepted{"25-12-2024 10:30", "25-12-2024 10:30:00.000"},
                    Accepted{"25-12-2024 10", "25-12-2024 10:00:00.000"},
                    Accepted{"5-3-2024 7:04:09", "05-03-2024 07:04:09.000"},
                    Accepted{"25-12-2024 10:30:00.250", "25-12-2024 10:30:00.250"},
                    Accepted{"  25 - 12 - 2024   10 : 30  ", "25-12-2024 10:30:00.000"},
                    Accepted{"25-12-2024-", "25-12-2024 00:00:00.000"},
                    Accepted{"29-02-2024 23:59:59", "29-02-2024 23:59:59.000"},
                    Accepted{"30-12-1899", "30-12-1899 00:00:00.000"},
                    Accepted{"01-06-1850 06:00", "01-06-1850 06:00:00.000"},
                    Accepted{"02-01-0024", "02-01-0024 00:00:00.000"},
                    Accepted{"10:30:15", "30-12-1899 10:30:15.000"},
                    Accepted{"25-12", "25-12-" + kYear + " 00:00:00.000"}));

// The text parses back to exactly -1.25, the value the formatter prints as "29-12-1899 06:00".
TEST(StrToDateTimeTest, DatesBeforeDayZeroKeepTheirTime) {
  EXPECT_EQ(StrToDateTime("29-12-1899 06:00", ServiceFormatSettings()), -1.25);
}

// The window covers the fifty years before this year and the 49 after it. (year - 51 + 100) % 100
// has the same last two digits as year + 49, so it lands ahead, on year + 49.
TEST(StrToDateTimeTest, TwoDigitYearsFallInTheFiftyYearWindow) {
  const int year = ThisYear();
  const FormatSettings settings = ServiceFormatSettings();
  const auto yearOf = [&](int twoDigits) {
    const std::string text =
        "01-01-" + std::string(twoDigits < 10 ? "0" : "") + std::to_string(twoDigits);
    return DecodeDateTime(StrToDateTime(text, settings)).year;
  };
  EXPECT_EQ(yearOf(year % 100), year);
  EXPECT_EQ(yearOf((year + 49) % 100), year + 49);
  EXPECT_EQ(yearOf((year - 50) % 100), year - 50);
  EXPECT_EQ(yearOf((year - 51 + 100) % 100), year + 49);
}

// The arguments are the two digits, the current year and the window. With 2025 and 50, the range
// is 1975 to 2074, so 75 gives 1975 and 74 gives 2074. A window of 0 keeps the current century, so
// 99 gives 2099.
TEST(StrToDateTimeTest, WindowRule) {
  EXPECT_EQ(ExpandTwoDigitYear(24, 2025, 50), 2024);
  EXPECT_EQ(ExpandTwoDigitYear(75, 2025, 50), 1975);
  EXPECT_EQ(ExpandTwoDigitYear(74, 2025, 50), 2074);
  EXPECT_EQ(ExpandTwoDigitYear(99, 2025, 50), 1999);
  EXPECT_EQ(ExpandTwoDigitYear(99, 2025, 0), 2099);
}

// Only the separator of the settings is accepted: '/' for the default settings and '-' for the
// service settings.
TEST(StrToDateTimeTest, FollowsTheDateSeparatorOfTheSettings) {
  EXPECT_EQ(StrToDateTime("05/03/2024", DefaultFormatSettings()), EncodeDate(2024, 3, 5));
  double ignored = 0;
  EXPECT_FALSE(TryStrToDateTime("05/03/2024", ignored, ServiceFormatSettings()));
  EXPECT_FALSE(TryStrToDateTime("05-03-2024", ignored, DefaultFormatSettings()));
}

class StrToDateTimeRejectsTest : public testing::TestWithParam<std::string> {};

// A failed TryStrToDateTime must leave its output untouched, here 7.
TEST_P(StrToDateTimeRejectsTest, RaisesTheLibraryMessage) {
  const std::string& text = GetParam();
  double untouched = 7;
  EXPECT_FALSE(TryStrToDateTime(text, untouched, ServiceFormatSettings()));
  EXPECT_EQ(untouched, 7);
  try {
    StrToDateTime(text, ServiceFormatSettings());
    FAIL() << "accepted '" << text << "'";
  } catch (const EConvertError& e) {
    EXPECT_EQ(std::string(e.what()), "'" + text + "' is not a valid date and time");
  }
}

// The rejected texts include days that do not exist (31 February, 29 February 2023, day 0), month
// 13, year first, and trailing text. Also rejected are hour 24, minute 60, a dangling colon,
// doubled or leading separators, a five-digit year and year 0.
INSTANTIATE_TEST_SUITE_P(Texts, StrToDateTimeRejectsTest,
                         testing::Values("", "   ", "abc", "31-02-2024", "29-02-2023", "00-01-2024",
                                         "25-13-2024", "2024-12-25", "25/12/2024", "25-12-2024x",
                                         "25-12-2024 10:30 x", "25-12-2024 24:00",
                                         "25-12-2024 10:60", "25-12-2024 10:", "25--12-2024",
                                         "-25-12-2024", "25-12-12345", "01-01-0000"));

}  // namespace
}  // namespace ovisto::rtl
