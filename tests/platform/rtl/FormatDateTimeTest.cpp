/*
 * Checks FormatDateTime's pattern letters against one fixed moment under two settings, and expects
 * each setting's own date separator in the output. Letter counts choose padding, and m right after
 * h means minutes. Quoted text is copied as it stands, and c, ddddd, t and tt stand for whole
 * forms. Further tests cover day zero and negative days, DateTimeToStr leaving out a midnight
 * time, a time separator of its own, and the EConvertError raised for names, markers and values
 * outside the calendar.
 */
#include <gtest/gtest.h>

#include "platform/rtl/ConvertError.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatDateTime.h"
#include "platform/rtl/FormatSettings.h"

namespace ovisto::rtl {
namespace {

// 5 March 2024 17:04:09.078
double Sample() {
  // The fields run from year down to milliseconds, so 78 is the millisecond part that zzz pads to
  // "078".
  return EncodeDateTime({2024, 3, 5, 17, 4, 9, 78});
}

// One pattern and its expected output under each of the two settings. Only a '/' in the pattern
// differs between the two columns.
struct PatternCase {
  const char* pattern;
  const char* withDash;   // service settings
  const char* withSlash;  // default settings
};

class FormatPatternTest : public testing::TestWithParam<PatternCase> {};

TEST_P(FormatPatternTest, PrintsTheSettingsSeparators) {
  const PatternCase& c = GetParam();
  EXPECT_EQ(FormatDateTime(c.pattern, Sample(), ServiceFormatSettings()), c.withDash);
  EXPECT_EQ(FormatDateTime(c.pattern, Sample(), DefaultFormatSettings()), c.withSlash);
}

// y and yyy do not add new widths: y prints two digits like yy, and yyy prints four like yyyy. zzz
// pads milliseconds to three digits, while z does not pad.
INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatPatternTest,
    testing::Values(
        PatternCase{"dd/mm/yyyy hh:nn:ss", "05-03-2024 17:04:09", "05/03/2024 17:04:09"},
        PatternCase{"dd/mm/yyyy hh:nn", "05-03-2024 17:04", "05/03/2024 17:04"},
        PatternCase{"dd/mm/yyyy", "05-03-2024", "05/03/2024"},
        PatternCase{"dd/mm/yyyy - hh:nn:ss", "05-03-2024 - 17:04:09", "05/03/2024 - 17:04:09"},
        PatternCase{"yyyy", "2024", "2024"}, PatternCase{"yy", "24", "24"},
        PatternCase{"y", "24", "24"}, PatternCase{"yyy", "2024", "2024"},
        PatternCase{"hh:nn:ss", "17:04:09", "17:04:09"}, PatternCase{"hh:nn", "17:04", "17:04"},
        PatternCase{"dd", "05", "05"}, PatternCase{"mm", "03", "03"}, PatternCase{"d", "5", "5"},
        PatternCase{"m", "3", "3"}, PatternCase{"h", "17", "17"}, PatternCase{"n", "4", "4"},
        PatternCase{"s", "9", "9"}, PatternCase{"zzz", "078", "078"}, PatternCase{"z", "78", "78"},
        // m right after h means minutes, also across separators, and month again after that
        PatternCase{"hh:mm:ss", "17:04:09", "17:04:09"},
        PatternCase{"dd/mm/yyyy hh:mm:ss", "05-03-2024 17:04:09", "05/03/2024 17:04:09"},
        PatternCase{"hh mm mm", "17 04 03", "17 04 03"},
        // upper case letters work; quoted text and other characters are copied
        PatternCase{"DD.MM.YYYY", "05.03.2024", "05.03.2024"},
        PatternCase{"'at' hh\"h\" nn", "at 17h 04", "at 17h 04"},
        PatternCase{"'/'dd", "/05", "/05"},
        PatternCase{"c", "05-03-2024 17:04:09", "05/03/2024 17:04:09"},
        PatternCase{"ddddd", "05-03-2024", "05/03/2024"}, PatternCase{"t", "17:04", "17:04"},
        PatternCase{"tt", "17:04:09", "17:04:09"}));

// Day 0 is 30-12-1899. For -1.25, the whole part -1 gives the day before, 29-12-1899. The
// fraction's size, 0.25 × 24 = 6 hours, gives 06:00; the time is not counted back from midnight. A
// year of 24 prints padded to four digits, 0024.
TEST(FormatDateTimeTest, DayZeroAndEarlierDays) {
  const FormatSettings service = ServiceFormatSettings();
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy", 0, service), "30-12-1899");
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", -1.25, service), "29-12-1899 06:00");
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy", EncodeDate(24, 1, 2), service), "02-01-0024");
}

// A value with no fraction prints as the date alone, and adding 0.5 brings the time 12:00:00 back.
// An empty pattern prints the same text as DateTimeToStr.
TEST(FormatDateTimeTest, DateTimeToStrLeavesOutMidnight) {
  const FormatSettings service = ServiceFormatSettings();
  EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5), service), "05-03-2024");
  EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5) + 0.5, service), "05-03-2024 12:00:00");
  EXPECT_EQ(FormatDateTime("", EncodeDate(2024, 3, 5), service), "05-03-2024");
}

// Only ':' follows timeSeparator. The date part still uses the '-' of the service settings.
TEST(FormatDateTimeTest, ATimeSeparatorOfItsOwn) {
  FormatSettings settings = ServiceFormatSettings();
  settings.timeSeparator = '.';
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss", Sample(), settings), "05-03-2024 17.04.09");
}

// Day and month names, am/pm markers and the era letters have nothing this formatter can print, so
// each must throw. Streaming the pattern into the failure message names the one that failed.
TEST(FormatDateTimeTest, NamesAndMarkersItCannotPrintAreErrors) {
  for (const char* pattern : {"ddd", "dddd", "mmm", "mmmm", "hh am/pm", "ampm", "gg", "e"}) {
    EXPECT_THROW(FormatDateTime(pattern, Sample(), DefaultFormatSettings()), EConvertError)
        << pattern;
  }
}

// 1e9 days lies far beyond any year the calendar can give, so it must throw rather than print.
TEST(FormatDateTimeTest, ValuesOutsideTheCalendarAreErrors) {
  EXPECT_THROW(FormatDateTime("yyyy", 1e9, DefaultFormatSettings()), EConvertError);
}

}  // namespace
}  // namespace ovisto::rtl
