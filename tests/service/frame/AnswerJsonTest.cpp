#include <gtest/gtest.h>

#include <limits>

#include "service/frame/AnswerJson.h"

namespace ovisto {
namespace {

TEST(AnswerJsonTest, KeepsKeyOrderAndWritesCompactly) {
  Answer answer;
  answer["TIMEST"] = "05-03-2024 17:04:09";
  answer["DATA"] = Answer::array({Answer{{"b", 1}, {"a", "x"}}});
  answer["NI"] = 7;
  answer["ERROR"] = "fallo";
  EXPECT_EQ(WriteAnswerJson(answer),
            R"({"TIMEST":"05-03-2024 17:04:09","DATA":[{"b":1,"a":"x"}],"NI":7,"ERROR":"fallo"})");
}

TEST(AnswerJsonTest, WritesFloatsAsTheRunTimeLibraryDoes) {
  struct Case {
    double value;
    const char* text;
  };
  for (const auto& c : {Case{2.5, "2.5"}, Case{12.0, "12"}, Case{0.1 + 0.2, "0.3"}, Case{0.0, "0"},
                        Case{-0.0, "0"}, Case{1234.5, "1234.5"}, Case{1e20, "1E20"},
                        Case{0.00001, "1E-5"}, Case{std::numeric_limits<double>::quiet_NaN(), "null"}}) {
    EXPECT_EQ(WriteAnswerJson(Answer{{"v", c.value}}), std::string(R"({"v":)") + c.text + "}")
        << c.value;
  }
}

TEST(AnswerJsonTest, WritesOnlyAscii) {
  struct Case {
    const char* utf8;
    const char* json;
  };
  for (const auto& c : {Case{"ñ", R"("\u00f1")"}, Case{"€", R"("\u20ac")"},
                        Case{"😀", R"("\ud83d\ude00")"}, Case{"a\"b\\c/d", R"("a\"b\\c/d")"},
                        Case{"\n\t\x01", R"("\n\t\u0001")"}, Case{"a\xff" "b", R"("a\ufffdb")"},
                        Case{"\xc3", R"("\ufffd")"}}) {
    EXPECT_EQ(WriteAnswerJson(Answer(c.utf8)), c.json) << c.json;
  }
}

TEST(AnswerJsonTest, WritesOtherValues) {
  EXPECT_EQ(WriteAnswerJson(Answer::parse(R"([true,false,null,-3,18446744073709551615,{}])")),
            "[true,false,null,-3,18446744073709551615,{}]");
  EXPECT_EQ(WriteAnswerJson(nlohmann::json{{"result", {true}}}), R"({"result":[true]})");
}

}  // namespace
}  // namespace ovisto
