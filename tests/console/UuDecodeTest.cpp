/*
 * Checks UuDecode on single lines: each case pairs a line with the bytes it must give, or nothing
 * where it is refused, covering both padding characters, 8-bit bytes, a trailing line end, and
 * lines that are empty, shorter than announced or hold a character outside the alphabet.
 */
#include <gtest/gtest.h>

#include "console/UuDecode.h"

namespace ovisto::console {
namespace {

TEST(UuDecodeTest, DecodesBothZeroCharactersAndRefusesWhatIsNoLine) {
  struct Case {
    const char* name;
    std::string line;
    std::optional<std::string> bytes;
  };
  const Case cases[] = {
      {"five bytes, the padding a blank", "%86)C9&4 ", "abcde"},
      {"five bytes, the padding a backquote", "%86)C9&4`", "abcde"},
      {"seven bytes with '@' and '/'", "'0VQ =F4O,0  ", "Cl@ve/1"},
      {"a whole group", "#86)C", "abc"},
      {"8-bit bytes", "%\\6%N9/H ",
       std::string("\xf1"
                   "and\xfa")},
      {"a line end after the groups", "#86)C\r\n", "abc"},
      {"no bytes", " ", ""},
      {"empty text", "", std::nullopt},
      {"shorter than announced", "%86)C", std::nullopt},
      {"a character outside the alphabet", "#86)c", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UuDecode(c.line), c.bytes);
  }
}

}  // namespace
}  // namespace ovisto::console
