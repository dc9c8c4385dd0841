/*
 * Checks that FloatToStr prints a double with at most 15 significant digits. Values from 1E-4 up
 * to just under 1E15 print in plain form; smaller and larger ones use a mantissa with an E
 * exponent. NaN prints as NAN and the infinities as INF and -INF. JsonNumberText must give the
 * same text for finite values, and that text must parse back as a JSON number that prints the
 * same. NaN and the infinities become null.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/rtl/FloatToStr.h"

namespace ovisto::rtl {
namespace {

// One case: the input double and the exact text FloatToStr must return for it.
struct FloatCase {
  double value;
  const char* text;
};

class FloatToStrTest : public testing::TestWithParam<FloatCase> {};

TEST_P(FloatToStrTest, WritesTheGeneralForm) {
  EXPECT_EQ(FloatToStr(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Values, FloatToStrTest,
    testing::Values(FloatCase{12, "12"}, FloatCase{1234.5, "1234.5"}, FloatCase{0.1 + 0.2, "0.3"},
                    FloatCase{1e20, "1E20"}, FloatCase{1e-5, "1E-5"},
                    FloatCase{123456789012345678.0, "1.23456789012346E17"}, FloatCase{-0.5, "-0.5"},
                    FloatCase{0, "0"}, FloatCase{-0.0, "0"}, FloatCase{2.5, "2.5"},
                    FloatCase{0.285, "0.285"}, FloatCase{-12.75, "-12.75"}, FloatCase{100, "100"},
                    FloatCase{1.1, "1.1"},
                    // the switch to the exponent form
                    FloatCase{0.0001, "0.0001"}, FloatCase{0.00012345, "0.00012345"},
                    FloatCase{0.000012345, "1.2345E-5"}, FloatCase{0.00005, "5E-5"},
                    FloatCase{999999999999999.0, "999999999999999"}, FloatCase{1e15, "1E15"},
                    FloatCase{123456789012345.0, "123456789012345"},
                    FloatCase{1234567890123456.0, "1.23456789012346E15"},
                    // rounding to 15 digits may carry into a new digit and the exponent
                    FloatCase{9999999999999999.0, "1E16"}, FloatCase{0.99999999999999999, "1"},
                    FloatCase{99999.99999999999, "100000"},
                    FloatCase{1.0 / 3.0, "0.333333333333333"},
                    FloatCase{2.0 / 3.0, "0.666666666666667"}, FloatCase{-1.5e-7, "-1.5E-7"},
                    FloatCase{1.7976931348623157e308, "1.79769313486232E308"},
                    FloatCase{5e-324, "4.94065645841247E-324"}));

// These texts have no digits, so they are checked apart from the rounding cases.
TEST(FloatToStrSpecialTest, NotANumberAndInfinities) {
  EXPECT_EQ(FloatToStr(std::numeric_limits<double>::quiet_NaN()), "NAN");
  EXPECT_EQ(FloatToStr(std::numeric_limits<double>::infinity()), "INF");
  EXPECT_EQ(FloatToStr(-std::numeric_limits<double>::infinity()), "-INF");
}

// The cases cover plain, exponent, negative, zero, negative zero and denormal values, so each form
// must be text a JSON parser accepts.
TEST(JsonNumberTextTest, IsAlwaysValidJsonWithTheSameValue) {
  for (const double value : {12.0, 1234.5, 0.1 + 0.2, 1e20, 1e-5, -0.5, 0.0, -0.0, 1.5e-7,
                             123456789012345678.0, 5e-324}) {
    const std::string text = JsonNumberText(value);
    EXPECT_EQ(text, FloatToStr(value));
    // With a null callback and exceptions turned off, bad text gives a discarded value instead of
    // throwing. The ASSERTs then stop the loop at the first bad text and show it.
    const auto parsed = nlohmann::json::parse(text, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << text;
    ASSERT_TRUE(parsed.is_number()) << text;
    // The round trip compares printed text, not doubles, so a value only has to survive up to its
    // 15 printed digits. For example, 5E-324 prints as 4.94065645841247E-324 and must print the
    // same after parsing.
    EXPECT_EQ(FloatToStr(parsed.get<double>()), text);
  }
}

// JSON has no number form for NaN or the infinities, so each of them must come out as the literal
// null.
TEST(JsonNumberTextTest, ValuesJsonCannotHoldBecomeNull) {
  for (const double value :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(JsonNumberText(value), "null");
  }
}

}  // namespace
}  // namespace ovisto::rtl
