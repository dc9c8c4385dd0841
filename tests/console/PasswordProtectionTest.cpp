#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "console/PasswordProtection.h"
#include "tests/support/TempFolder.h"

namespace ovisto::console {
namespace {

class PasswordProtectionTest : public ::testing::Test {
 protected:
  ovisto::testing::TempFolder folder_;
  TPasswordProtection protection_{folder_ / "user/Corvane/Ovisto/noip.key", "NoIp\\Pass"};
};

TEST_F(PasswordProtectionTest, ASealedPasswordOpensOnlyWithItsKeyAndSetting) {
  const std::string password = "Cl@ve/1 ñ";
  const std::string stored = protection_.Protect(password);
  EXPECT_TRUE(stored.starts_with("enc1:")) << stored;
  EXPECT_EQ(stored.find("Cl@ve"), std::string::npos);
  EXPECT_NE(protection_.Protect(password), stored) << "a fresh nonce each time";
  EXPECT_EQ(protection_.Reveal(stored), password);

  struct stat key {};
  ASSERT_EQ(::stat(protection_.KeyFile().c_str(), &key), 0);
  EXPECT_EQ(key.st_mode & 0777, 0600u) << "the key is the console account's alone";
  EXPECT_EQ(key.st_size, 32);

  const TPasswordProtection otherAccount(folder_ / "other/noip.key", "NoIp\\Pass");
  EXPECT_EQ(otherAccount.Reveal(stored), std::nullopt);
  const TPasswordProtection otherSetting(protection_.KeyFile(), "NoIp\\User");
  EXPECT_EQ(otherSetting.Reveal(stored), std::nullopt);
  std::string damaged = stored;
  damaged[10] = damaged[10] == 'A' ? 'B' : 'A';
  EXPECT_EQ(protection_.Reveal(damaged), std::nullopt);
  EXPECT_EQ(protection_.Reveal("enc1:"), std::nullopt);
}

TEST_F(PasswordProtectionTest, OlderUuencodedValuesAreReadAndEmptyStaysEmpty) {
  struct Case {
    const char* stored;
    std::optional<std::string> password;
  };
  const Case cases[] = {
      {"%86)C9&4 ", "abcde"},
      {"'0VQ =F4O,0  ", "Cl@ve/1"},
      {"%\\6%N9/H ", "ñandú"},  // the password's WIN1252 bytes
      {"", ""},
      {"#86)c", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(protection_.Reveal(c.stored), c.password);
  }
  EXPECT_EQ(protection_.Protect(""), "");
  EXPECT_FALSE(std::filesystem::exists(protection_.KeyFile())) << "no key is made for nothing";
}

TEST_F(PasswordProtectionTest, TwoWritersMakingTheKeyAtOnceShareOne) {
  std::vector<std::string> stored(8);
  std::vector<std::thread> writers;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    writers.emplace_back([&, i] {
      const TPasswordProtection writer(protection_.KeyFile(), "NoIp\\Pass");
      stored[i] = writer.Protect("clave " + std::to_string(i));
    });
  }
  for (auto& writer : writers) writer.join();
  for (std::size_t i = 0; i < stored.size(); ++i)
    EXPECT_EQ(protection_.Reveal(stored[i]), "clave " + std::to_string(i));
}

}  // namespace
}  // namespace ovisto::console
