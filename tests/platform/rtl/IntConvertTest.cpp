/*
 * Checks StrToInt, TryStrToInt and StrToIntDef against the same texts. The accepted ones take a
 * sign, leading blanks, leading zeros, and hex after '$', "0x", "0X" or "x". Eight hex digits keep
 * their 32-bit pattern, so "$FFFFFFFF" is -1. On a rejected text, TryStrToInt leaves its output
 * alone and StrToIntDef gives the default. StrToInt throws EConvertError, whose message quotes the
 * text.
 */
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "platform/rtl/ConvertError.h"
#include "platform/rtl/IntConvert.h"

namespace ovisto::rtl {
namespace {

struct IntCase {
  std::string text;
  std::int32_t value;
};

class StrToIntAcceptsTest : public testing::TestWithParam<IntCase> {};

TEST_P(StrToIntAcceptsTest, ReadsTheValue) {
  EXPECT_EQ(StrToInt(GetParam().text), GetParam().value) << GetParam().text;
}

// Hex can reach 32 bits only through "$FFFFFFFF", which reads as the two's complement -1. Decimal
// input outside the int32 range is rejected.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToIntAcceptsTest,
    testing::Values(IntCase{"0", 0}, IntCase{"42", 42}, IntCase{"-42", -42}, IntCase{"+7", 7},
                    IntCase{"  15", 15}, IntCase{"007", 7}, IntCase{"2147483647", 2147483647},
                    IntCase{"-2147483648", INT32_MIN}, IntCase{"$1F", 31}, IntCase{"0x1f", 31},
                    IntCase{"0X1F", 31}, IntCase{"x10", 16}, IntCase{"-$10", -16},
                    IntCase{"$FFFFFFFF", -1}, IntCase{"$7FFFFFFF", 2147483647}));

class StrToIntRejectsTest : public testing::TestWithParam<std::string> {};

TEST_P(StrToIntRejectsTest, RaisesTheLibraryMessage) {
  const std::string& text = GetParam();
  std::int32_t untouched = 5;
  EXPECT_FALSE(TryStrToInt(text, untouched));
  EXPECT_EQ(untouched, 5);
  EXPECT_EQ(StrToIntDef(text, -1), -1);
  try {
    StrToInt(text);
    FAIL() << "accepted '" << text << "'";
  } catch (const EConvertError& e) {
    EXPECT_EQ(std::string(e.what()), "'" + text + "' is not a valid integer value");
  }
}

// A trailing blank is rejected, though leading blanks are allowed. A nine-digit hex value such as
// "$100000000" overflows and is rejected.
INSTANTIATE_TEST_SUITE_P(Texts, StrToIntRejectsTest,
                         testing::Values("", " ", "abc", "12abc", "15 ", "1.5", "1e3", "- 1", "--1",
                                         "+", "$", "0x", "$G", "2147483648", "-2147483649",
                                         "99999999999999999999", "$100000000"));

}  // namespace
}  // namespace ovisto::rtl
