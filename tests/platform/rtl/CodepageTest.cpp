/*
 * Checks conversion between Windows-1252 and UTF-8 in both directions. The parameterised cases
 * pair byte strings that must map exactly onto each other. All 256 bytes must survive a round
 * trip. UTF-8 that cannot be expressed, or is malformed, becomes question marks, one per whole
 * valid character and sometimes one per byte of a bad sequence.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/rtl/Codepage.h"

namespace ovisto::rtl {
namespace {

struct CodepageCase {
  std::string cp1252;
  std::string utf8;
};

class CodepageRoundTripTest : public testing::TestWithParam<CodepageCase> {};

TEST_P(CodepageRoundTripTest, ConvertsBothWays) {
  EXPECT_EQ(Cp1252ToUtf8(GetParam().cp1252), GetParam().utf8);
  EXPECT_EQ(Utf8ToCp1252(GetParam().utf8), GetParam().cp1252);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CodepageRoundTripTest,
    testing::Values(CodepageCase{"", ""}, CodepageCase{"plain ASCII 123", "plain ASCII 123"},
                    CodepageCase{"ni\xF1o", "ni\xC3\xB1o"},                                // ñ
                    CodepageCase{"cami\xF3n \xE1\xC1", "cami\xC3\xB3n \xC3\xA1\xC3\x81"},  // ó á Á
                    CodepageCase{"\x80 10", "\xE2\x82\xAC 10"},                            // €
                    CodepageCase{"\x93quoted\x94", "\xE2\x80\x9Cquoted\xE2\x80\x9D"},
                    CodepageCase{"\x9F\xFF", "\xC5\xB8\xC3\xBF"},  // Ÿ ÿ
                    CodepageCase{"\x81", "\xC2\x81"}));            // undefined byte: the C1 control

TEST(CodepageTest, EveryByteSurvivesARoundTrip) {
  std::string all;
  // The loop includes byte 0, which std::string holds like any other byte.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(CodepageTest, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToCp1252("\xE2\x82\xAC\xE2\x82\xB9"), "\x80?");  // € ₹
  EXPECT_EQ(Utf8ToCp1252("a\xF0\x9F\x98\x80"
                         "b"),
            "a?b");                          // emoji
  EXPECT_EQ(Utf8ToCp1252("\xCE\xA9"), "?");  // Ω
}

TEST(CodepageTest, MalformedUtf8BecomesQuestionMarks) {
  EXPECT_EQ(Utf8ToCp1252("a\xFF"
                         "b"),
            "a?b");
  EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");  // cut short at the end
  EXPECT_EQ(Utf8ToCp1252("\xC3"
                         "a"),
            "?a");                                 // continuation byte missing
  EXPECT_EQ(Utf8ToCp1252("\x80"), "?");            // stray continuation byte
  // Overlong and surrogate sequences are rejected byte by byte, so they yield one ? per byte.
  EXPECT_EQ(Utf8ToCp1252("\xC1\x81"), "??");       // overlong form of 'A'
  EXPECT_EQ(Utf8ToCp1252("\xC0\x80"), "??");       // overlong NUL
  EXPECT_EQ(Utf8ToCp1252("\xED\xA0\x80"), "???");  // UTF-16 surrogate
}

}  // namespace
}  // namespace ovisto::rtl
