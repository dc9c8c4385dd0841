#include <string>

#include <gtest/gtest.h>

#include "service/frame/SanitizeParams.h"

namespace ovisto {
namespace {

struct SanitizeCase {
  const char* input;
  const char* expected;
};

TEST(SanitizeParamsTest, CleansTheText) {
  for (const auto& c :
       {SanitizeCase{"Peña's 50%", "Pena s 50 "}, SanitizeCase{"10/05/2024", "10 05 2024"},
        SanitizeCase{"{\"FI\":\"25-12-2024 10:30:00\",\"CT\":20}",
                     "{\"FI\":\"25-12-2024 10:30:00\",\"CT\":20}"},
        // quotes, wildcards and escapes lose their power
        SanitizeCase{"a'b/c\\d=e*f%g", "a b c d e f g"}, SanitizeCase{"x\\u00f1", "x u00f1"},
        // accents split off and dropped
        SanitizeCase{"Ángel Müller ç", "Angel Muller c"},
        // white space kept; other controls, the non-breaking and other special spaces dropped
        SanitizeCase{"a\tb\nc\rd\ve\ff g", "a\tb\nc\rd\ve\ff g"},
        SanitizeCase{"a\x01"
                     "b\x7f"
                     "c",
                     "abc"},
        SanitizeCase{"a\u00a0b\u2003c\u200bd", "abcd"},
        // punctuation and symbols of other scripts stay
        SanitizeCase{"5 € ¿sí? «x» ©", "5 € ¿si? «x» ©"}, SanitizeCase{"日本", "日本"},
        // malformed UTF-8 is dropped, nothing throws
        SanitizeCase{"a\xff\xc3"
                     "b",
                     "ab"},
        SanitizeCase{"", ""}}) {
    EXPECT_EQ(SanitizeParams(c.input), c.expected) << "input: " << c.input;
  }
}

}  // namespace
}  // namespace ovisto
