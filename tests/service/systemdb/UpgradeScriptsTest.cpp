/*
 * Tests how upgrade script names map to versions and which scripts the build embeds. ScriptVersion
 * accepts only V_ followed by a major number, a two-digit minor, a two-digit release and a
 * three-digit build, all digits. TFScriptsDB lists the build's scripts, and EmbeddedSql looks up
 * SQL text by file name.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "service/systemdb/EmbeddedSql.h"
#include "service/systemdb/SystemDatabase.h"
#include "service/systemdb/UpgradeScripts.h"

namespace ovisto {
namespace {

TEST(ScriptVersionTest, NamesTable) {
  struct Case {
    const char* name;
    std::optional<std::string> version;
    std::int32_t number;
  };
  const Case cases[] = {
      {"V_1_00_00_000", "1.0.0.0", 10000000}, {"V_1_00_01_000", "1.0.1.0", 10001000},
      {"V_2_00_00_000", "2.0.0.0", 20000000}, {"V_10_00_00_000", "10.0.0.0", 100000000},
      {"V_1_02_03_004", "1.2.3.4", 10203004}, {"V_1_00_00", std::nullopt, 0},
      {"V_1_0_00_000", std::nullopt, 0},      {"V_1_00_00_00", std::nullopt, 0},
      {"v_1_00_00_000", std::nullopt, 0},     {"V_1_00_00_000_1", std::nullopt, 0},
      {"V_1_00_00_0x0", std::nullopt, 0},     {"APP_VERSION_SCRIPT", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const auto version = ScriptVersion(c.name);
    ASSERT_EQ(version.has_value(), c.version.has_value()) << c.name;
    if (version) {
      EXPECT_EQ(version->ToString(), *c.version) << c.name;
      EXPECT_EQ(version->ToNumber(3), c.number) << c.name;
    }
  }
}

TEST(ScriptsTest, BuildScriptsAreInNumberOrderAndEmbedded) {
  const TFScriptsDB scripts("tulip");
  ASSERT_EQ(scripts.Scripts().size(), 2u);
  EXPECT_EQ(scripts.Scripts()[0].name, "V_1_00_00_000");
  EXPECT_EQ(scripts.Scripts()[1].name, "V_1_00_01_000");
  // The unique login index waits until the passwords are hashed.
  EXPECT_EQ(scripts.Scripts()[1].schemaSql.find("UK_USUARIO_LOGIN_UPPER"), std::string::npos);
  // finishStep is set on the second script, and the index SQL it waits for lives in its own
  // embedded file.
  EXPECT_TRUE(scripts.Scripts()[1].finishStep);
  EXPECT_NE(EmbeddedSql("V_1_00_01_000.index.sql").find("UK_USUARIO_LOGIN_UPPER"),
            std::string::npos);
  EXPECT_NE(SystemDatabaseCreationScript().find("CREATE TABLE PERF_CONEX"), std::string::npos);
  // An unknown name throws std::out_of_range instead of returning empty text.
  EXPECT_THROW(EmbeddedSql("V_9_99_99_999.sql"), std::out_of_range);
}

}  // namespace
}  // namespace ovisto
