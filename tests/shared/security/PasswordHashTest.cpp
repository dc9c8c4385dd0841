/*
 * The tests check that stored hashes have the form $pbkdf2-sha256$iterations$salt$hash and that
 * each hash gets a new salt. Verification must reject every malformed or foreign form.
 * MatchStoredPassword tells a hash match from a plain-text match. PasswordToStore hashes any value
 * that is not already a valid hash, and work factors below 1000 are refused.
 */
#include <string>

#include <gtest/gtest.h>

#include "shared/security/PasswordHash.h"

namespace ovisto {
namespace {

constexpr int kFast = 1000;  // the lowest work factor accepted: keeps the tests quick

TEST(PasswordHashTest, HashHasTheStoredFormAndAFreshSaltEachTime) {
  const std::string first = HashPassword("tulip", kFast);
  const std::string second = HashPassword("tulip", kFast);
  EXPECT_TRUE(first.starts_with("$pbkdf2-sha256$1000$")) << first;
  // The salt differs on every call, so two hashes of the same password differ, yet both verify.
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
    // Every malformed stored value that is tried with the right password must also fail the shape
    // check, not just the verification.
    if (!c.expected && c.password == "tulip" && c.stored != tulip) {
      EXPECT_FALSE(IsPasswordHash(c.stored)) << c.what;
    }
  }
}

TEST(PasswordHashTest, StoredPasswordMatchTable) {
  const std::string tulip = HashPassword("tulip", kFast);
  struct Case {
    const char* what;
    std::string password;
    std::string stored;
    StoredPasswordMatch expected;
  };
  const Case cases[] = {
      {"hash, right password", "tulip", tulip, StoredPasswordMatch::Hash},
      {"hash, wrong password", "tulipa", tulip, StoredPasswordMatch::None},
      {"hash, its own text as password", tulip, tulip, StoredPasswordMatch::None},
      {"plain text, right password", "tulip", "tulip", StoredPasswordMatch::PlainText},
      {"plain text, case differs", "Tulip", "tulip", StoredPasswordMatch::None},
      {"plain text, longer password", "tulip1", "tulip", StoredPasswordMatch::None},
      {"plain text, shorter password", "tuli", "tulip", StoredPasswordMatch::None},
      {"plain text, non-ASCII", "contraseña", "contraseña", StoredPasswordMatch::PlainText},
      {"plain text, empty password", "", "tulip", StoredPasswordMatch::None},
      {"empty stored, empty password", "", "", StoredPasswordMatch::None},
      {"empty stored, any password", "tulip", "", StoredPasswordMatch::None},
      {"damaged hash compared as text", "$pbkdf2-sha256$", "$pbkdf2-sha256$",
       StoredPasswordMatch::PlainText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MatchStoredPassword(c.password, c.stored), c.expected);
  }
}

TEST(PasswordHashTest, PasswordToStoreHashesAnythingButAHash) {
  const std::string hash = HashPassword("tulip", kFast);
  // A valid hash passes through unchanged, so storing it again does not hash it twice.
  EXPECT_EQ(PasswordToStore(hash), hash);
  // Even the bare prefix and the empty string are hashed, and each still verifies against its own
  // text.
  for (const std::string plain : {"tulip", "", "$pbkdf2-sha256$", "contraseña"}) {
    SCOPED_TRACE(plain);
    const std::string stored = PasswordToStore(plain);
    EXPECT_TRUE(IsPasswordHash(stored)) << stored;
    EXPECT_TRUE(VerifyPassword(plain, stored));
  }
}

TEST(PasswordHashTest, WorkFactorOutOfRangeIsRefused) {
  EXPECT_THROW(HashPassword("tulip", 0), std::invalid_argument);
  // 999 is one below the lowest accepted work factor.
  EXPECT_THROW(HashPassword("tulip", 999), std::invalid_argument);
}

}  // namespace
}  // namespace ovisto
