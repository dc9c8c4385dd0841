// The comma text of the update service's answers.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/CommaText.h"

namespace ovisto::console {
namespace {

using Lines = std::vector<std::string>;

TEST(CommaTextTest, ItemsSplitAtCommasAndBlanksUnlessQuoted) {
  struct Case {
    const char* text;
    Lines lines;
  };
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {"codigo=7,nombre=Ovisto", {"codigo=7", "nombre=Ovisto"}},
      {"codigo=7 nombre=Ovisto", {"codigo=7", "nombre=Ovisto"}},
      {"  a=1 ,  b=2  ", {"a=1", "b=2"}},
      {"\"fecha=13/12/2026 10:20:30\",major=3", {"fecha=13/12/2026 10:20:30", "major=3"}},
      {"\"descripcion=Consola, \"\"Ovisto\"\"\"", {"descripcion=Consola, \"Ovisto\""}},
      {"a=1,,b=2", {"a=1", "", "b=2"}},
      {"a=1,", {"a=1", ""}},
      {"\"sin cierre=x y", {"sin cierre=x y"}},
      // A quote inside an item is kept; the blank after it still ends the item.
      {"nombre=\"Ovisto Server\"", {"nombre=\"Ovisto", "Server\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CommaTextLines(c.text), c.lines);
  }
}

}  // namespace
}  // namespace ovisto::console
