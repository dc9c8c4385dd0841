#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "platform/svcmgr/SystemdUnit.h"
#include "tests/support/TempFolder.h"

namespace ovisto::svcmgr {
namespace {

class SystemdUnit : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("OVISTO_SYSTEMD_UNIT_DIR", folder_.Path().c_str(), 1); }
  void TearDown() override { ::unsetenv("OVISTO_SYSTEMD_UNIT_DIR"); }
  testing::TempFolder folder_;
};

TEST_F(SystemdUnit, WritesANotifyUnitStartingTheProgramAndRemovesIt) {
  const auto written = WriteSystemdUnit("/opt/ovisto/bin/OvistoSVC");
  EXPECT_EQ(written, folder_.Path() / "ovisto.service");
  std::ifstream in(written);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  EXPECT_NE(text.find("\nType=notify\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nExecStart=\"/opt/ovisto/bin/OvistoSVC\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nWantedBy=multi-user.target\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nRestart=on-failure\n"), std::string::npos)
      << "a crash is never an outage\n"
      << text;
  EXPECT_NE(text.find("\nGroup=ovisto\nUMask=0002\n"), std::string::npos)
      << "the console's users share the log through the group\n"
      << text;
  EXPECT_NE(text.find("\nLimitNOFILE=65536\n"), std::string::npos)
      << "room for the connection limit, not the default 1,024 descriptors\n"
      << text;
  EXPECT_NE(text.find("\nNice=-5\n"), std::string::npos)
      << "the service keeps its turn beside a busy database server\n"
      << text;
  EXPECT_TRUE(RemoveSystemdUnit());
  EXPECT_FALSE(std::filesystem::exists(written));
  EXPECT_FALSE(RemoveSystemdUnit());
}

TEST_F(SystemdUnit, QuotesSpecialCharactersOfTheProgramPath) {
  const std::string text = SystemdUnitText("/opt/my dir/100%/a\"b$c\\d");
  EXPECT_NE(text.find("ExecStart=\"/opt/my dir/100%%/a\\\"b$$c\\\\d\"\n"), std::string::npos)
      << text;
  EXPECT_THROW(SystemdUnitText("/opt/x\nExecStartPre=/bin/evil"), std::invalid_argument);
}

}  // namespace
}  // namespace ovisto::svcmgr
