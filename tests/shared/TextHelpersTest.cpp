#include <gtest/gtest.h>

#include "shared/TextHelpers.h"

namespace ovisto {
namespace {

TEST(Capitalize, LowersAllThenRaisesTheFirstCharacter) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"mADRID", "Madrid"}, {"ñandú", "Ñandú"}, {"ÉCOLE ÀGORA", "École àgora"},
      {"x", "X"},           {"", ""},           {"1ABC", "1abc"},
  };
  for (const Case& c : cases) EXPECT_EQ(Capitalize(c.text), c.expected) << c.text;
}

TEST(PadLeft, PutsTheWholeFillInFrontUntilTheWidthIsReached) {
  struct Case {
    const char* text;
    const char* fill;
    int width;
    const char* expected;
  };
  const Case cases[] = {
      {"7", "0", 2, "07"},  {"2026", "0", 2, "2026"},
      {"", "0", 2, "00"},   {"ab", "xy", 3, "xyab"},  // a longer fill can pass the width
      {"ñ", "0", 3, "00ñ"},                           // lengths count characters, not UTF-8 bytes
      {"7", "", 5, "7"},                              // an empty fill cannot grow the text
      {"7", "0", 0, "7"},   {"7", "0", -4, "7"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PadLeft(c.text, c.fill, c.width), c.expected)
        << "'" << c.text << "' fill '" << c.fill << "' width " << c.width;
  }
}

}  // namespace
}  // namespace ovisto
