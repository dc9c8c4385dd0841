/*
 * Tests the password hashing functions. HashPassword produces a dollar-separated string of
 * algorithm, work factor, salt and hash; VerifyPassword recomputes from that string and compares;
 * IsPasswordHash checks only its form. The cases cover a fresh salt on each call, the default work
 * factor, malformed stored values and the lower limit on iterations.
 */
#include <string>

#include <gtest/gtest.h>

#include "service/systemdb/PasswordHash.h"

namespace ovisto {
namespace {

constexpr int kFast = 1000;  // the lowest work factor accepted: keeps the tests quick

TEST(PasswordHashTest, HashHasTheStoredFormAndAFreshSaltEachTime) {
  const std::string first = HashPassword("tulip", kFast);
  const std::string second = HashPassword("tulip", kFast);
  EXPECT_TRUE(first.starts_with("$pbkdf2-sha256$1000$")) << first;
  // The two hashes of the same password differ, yet both verify, because each call draws its own
  // salt and the stored string carries it.
  EXPECT_NE(first, second);
  EXPECT_TRUE(IsPasswordHash(first));
  EXPECT_TRUE(VerifyPassword("tulip", first));
  EXPECT_TRUE(VerifyPassword("tulip", second));
}

TEST(PasswordHashTest, DefaultWorkFactorIsUsedAndVerifies) {
  const std::string hash = HashPassword("tulip");
  EXPECT_TRUE(hash.starts_with("$pbkdf2-sha256$" + std::to_string(kPasswordHashIterations) + "$"));
  EXPECT_TRUE(VerifyPassword("tulip", hash));
}

TEST(PasswordHashTest, VerifyTable) {
  const std::string tulip = HashPassword("tulip", kFast);
  const std::string empty = HashPassword("", kFast);
  const std::string accented = HashPassword("contraseña", kFast);
  struct Case {
    const char* what;
    std::string password;
    std::string stored;
    bool expected;
  };
  // The prefix $pbkdf2-sha256$ is 15 characters. substr(15) therefore keeps everything after it,
  // and find('$', 16) skips the work-factor digits to reach the dollar before the salt, so only
  // the count is replaced by 1.
  const Case cases[] = {
      {"right password", "tulip", tulip, true},
      {"wrong password", "tulipa", tulip, false},
      {"case differs", "TULIP", tulip, false},
      {"empty password against a real hash", "", tulip, false},
      {"empty password hashed", "", empty, true},
      {"non-ASCII password", "contraseña", accented, true},
      {"plain text stored", "tulip", "tulip", false},
      {"empty stored", "", "", false},
      {"prefix only", "tulip", "$pbkdf2-sha256$", false},
      {"iterations not a number", "tulip",
       "$pbkdf2-sha256$abc$AAAAAAAAAAAAAAAAAAAAAA==$" + tulip.substr(tulip.rfind('$') + 1), false},
      {"iterations too low", "tulip", "$pbkdf2-sha256$1$" + tulip.substr(tulip.find('$', 16) + 1),
       false},
      {"hash cut short", "tulip", tulip.substr(0, tulip.size() - 4), false},
      {"bad base64", "tulip", tulip.substr(0, tulip.size() - 4) + "!!!=", false},
      {"other algorithm", "tulip", "$pbkdf2-sha1$" + tulip.substr(15), false},
      {"missing hash part", "tulip", tulip.substr(0, tulip.rfind('$')), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VerifyPassword(c.password, c.stored), c.expected) << c.what << ": " << c.stored;
    // Only the tampered or non-hash strings are also checked with IsPasswordHash. Wrong passwords
    // against the real hash are skipped, because that hash is well formed.
    if (!c.expected && c.password == "tulip" && c.stored != tulip) {
      EXPECT_FALSE(IsPasswordHash(c.stored)) << c.what;
    }
  }
}

// Work factors below 1000, including 999, are refused with std::invalid_argument, which makes
// kFast the smallest accepted value.
TEST(PasswordHashTest, WorkFactorOutOfRangeIsRefused) {
  EXPECT_THROW(HashPassword("tulip", 0), std::invalid_argument);
  EXPECT_THROW(HashPassword("tulip", 999), std::invalid_argument);
}

}  // namespace
}  // namespace ovisto
