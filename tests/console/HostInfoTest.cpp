// The system description of the usage records, from an os-release file of the test's own.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "console/HostInfo.h"
#include "tests/support/TempFolder.h"

namespace ovisto::console {
namespace {

TEST(HostInfoTest, SystemVersionNamesTheDistributionWhenTheFileDoes) {
  ovisto::testing::TempFolder folder;
  struct Case {
    const char* name;
    const char* content;  // null: no file
    const char* begins;
  };
  const Case cases[] = {
      {"quoted", "NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
       "Debian GNU/Linux 12 (bookworm) (Linux "},
      {"plain", "PRETTY_NAME=Alpine\n", "Alpine (Linux "},
      {"without the name", "NAME=x\n", "(Linux "},
      {"no file", nullptr, "(Linux "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = folder / c.name;
    if (c.content != nullptr) std::ofstream(file) << c.content;
    std::string text = "unchanged";
    ASSERT_TRUE(GetSystemVersion(text, file));
    EXPECT_EQ(text.rfind(c.begins, 0), 0u) << text;
    EXPECT_NE(text.find("), "), std::string::npos) << text;  // the word size or the machine
  }
  EXPECT_EQ(SystemDescription().find("Unknown OS"), std::string::npos);
  EXPECT_FALSE(LocalHostName().empty());
}

}  // namespace
}  // namespace ovisto::console
