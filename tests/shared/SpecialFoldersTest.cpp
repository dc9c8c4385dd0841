/*
 * Tests TVistaPaths, which resolves user and common data and documents folders from an environment
 * lookup and creates them. It can also create a sub path below both data folders. The fixture
 * injects a map in place of the process environment. GetInstance gives one shared object built
 * from the real environment.
 */
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "shared/SpecialFolders.h"
#include "tests/support/TempFolder.h"

namespace ovisto {
namespace {

namespace fs = std::filesystem;

// The fixture gives each test its own temp folder and a fake environment map. environment_ must be
// filled before Resolve is called.
class VistaPathsTest : public ::testing::Test {
 protected:
  TVistaPaths Resolve() {
    // The lambda captures this, so the resolved paths only see environment_ and never the process
    // environment.
    return TVistaPaths([this](const std::string& name) -> std::optional<std::string> {
      const auto found = environment_.find(name);
      // A name that is absent yields nullopt, which counts as unset. This differs from a set but
      // empty value.
      if (found == environment_.end()) return std::nullopt;
      return found->second;
    });
  }

  testing::TempFolder temp_;
  std::map<std::string, std::string> environment_;
};

TEST_F(VistaPathsTest, OverridesNameEveryFolderAndCreateIt) {
  // The four OVISTO_* overrides win over HOME and XDG_DATA_HOME, which are given too.
  environment_ = {{"OVISTO_USER_DATA_DIR", temp_ / "u/data/"},
                  {"OVISTO_COMMON_DATA_DIR", temp_ / "c/data"},
                  {"OVISTO_USER_DOCS_DIR", temp_ / "u/docs"},
                  {"OVISTO_COMMON_DOCS_DIR", temp_ / "c/docs"},
                  {"HOME", temp_ / "home"},
                  {"XDG_DATA_HOME", temp_ / "xdg"}};
  const TVistaPaths paths = Resolve();

  // The trailing slash of "u/data/" is dropped in the stored path.
  EXPECT_EQ(paths.GetAppDataPath(), temp_ / "u/data");  // no trailing slash
  EXPECT_EQ(paths.GetCommonAppDataPath(), temp_ / "c/data");
  EXPECT_EQ(paths.GetPersonalPath(), temp_ / "u/docs");
  EXPECT_EQ(paths.GetCommonDocumentsPath(), temp_ / "c/docs");
  // Every overridden folder is created while the paths are resolved.
  for (const char* folder : {"u/data", "c/data", "u/docs", "c/docs"}) {
    EXPECT_TRUE(fs::is_directory(temp_ / folder)) << folder;
  }
  // The sub path starts out empty.
  EXPECT_EQ(paths.GetSubPath(), "");
}

TEST_F(VistaPathsTest, UserFoldersFollowXdgThenHome) {
  const std::string home = temp_ / "home";
  struct Case {
    std::map<std::string, std::string> extra;
    std::string userDirsFile;  // content of $HOME/.config/user-dirs.dirs, if any
    std::string appData;
    std::string documents;
  };
  // Case 1: no XDG settings gives HOME/.local/share and HOME/Documents. Case 2: absolute XDG
  // variables are used as given. Case 3: a relative XDG_DATA_HOME is ignored, and documents come
  // from user-dirs.dirs with $HOME expanded.
  const Case cases[] = {
      {{}, "", home + "/.local/share", home + "/Documents"},
      {{{"XDG_DATA_HOME", temp_ / "xdg-data"}, {"XDG_DOCUMENTS_DIR", temp_ / "xdg-docs"}},
       "",
       temp_ / "xdg-data",
       temp_ / "xdg-docs"},
      {{{"XDG_DATA_HOME", "relative/ignored"}},
       "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Documentos\"\n",
       home + "/.local/share",
       home + "/Documentos"},
  };
  for (const Case& c : cases) {
    // Home is wiped on each pass, so a user-dirs.dirs written by an earlier case can't affect a
    // later one.
    fs::remove_all(home);
    if (!c.userDirsFile.empty()) {
      fs::create_directories(home + "/.config");
      std::ofstream(home + "/.config/user-dirs.dirs") << c.userDirsFile;
    }
    environment_ = c.extra;
    // HOME is always the temp home, so the defaults stay inside the temp folder.
    environment_["HOME"] = home;
    const TVistaPaths paths = Resolve();
    EXPECT_EQ(paths.GetAppDataPath(), c.appData);
    EXPECT_EQ(paths.GetPersonalPath(), c.documents);
    // The data folder is created even when it comes from the HOME default.
    EXPECT_TRUE(fs::is_directory(c.appData));
  }
}

TEST_F(VistaPathsTest, CommonFoldersDefaultToSystemFolders) {
  environment_ = {{"HOME", temp_ / "home"}};
  const TVistaPaths paths = Resolve();
  // With no overrides, the common folders are the system folders /var/lib and /srv.
  EXPECT_EQ(paths.GetCommonAppDataPath(), "/var/lib");
  EXPECT_EQ(paths.GetCommonDocumentsPath(), "/srv");
}

TEST_F(VistaPathsTest, FolderThatCannotBeMadeStaysEmptyAndGetsNoSubFolder) {
  // A plain file where a parent folder is needed makes the common data folder impossible to
  // create.
  std::ofstream(temp_ / "plain-file") << "x";
  environment_ = {{"OVISTO_USER_DATA_DIR", temp_ / "user"},
                  {"OVISTO_COMMON_DATA_DIR", temp_ / "plain-file/common"}};
  TVistaPaths paths = Resolve();
  // A folder that can't be created is reported as an empty path.
  EXPECT_EQ(paths.GetCommonAppDataPath(), "");

  paths.SetSubPath("/Corvane/Ovisto");
  // SetSubPath still creates the sub path under the user data folder, which could be made.
  EXPECT_TRUE(fs::is_directory(temp_ / "user/Corvane/Ovisto"));
  // false: nothing is created below a common folder that doesn't exist.
  EXPECT_FALSE(paths.CreateCommonAppDataSubPath());
}

TEST_F(VistaPathsTest, SubPathIsCreatedBelowBothDataFoldersOnce) {
  environment_ = {{"OVISTO_USER_DATA_DIR", temp_ / "user"},
                  {"OVISTO_COMMON_DATA_DIR", temp_ / "common"}};
  TVistaPaths paths = Resolve();

  paths.SetSubPath("/Corvane/Ovisto");
  EXPECT_EQ(paths.GetSubPath(), "/Corvane/Ovisto");
  // SetSubPath itself creates the sub path below both data folders.
  EXPECT_TRUE(fs::is_directory(temp_ / "user/Corvane/Ovisto"));
  EXPECT_TRUE(fs::is_directory(temp_ / "common/Corvane/Ovisto"));
  // Existing folders: nothing to create.
  EXPECT_FALSE(paths.CreateAppDataSubPath());
  EXPECT_FALSE(paths.CreateCommonAppDataSubPath());

  paths.SetSubPath("/Corvane/CSupdates/OVST/");
  // The sub path is stored as given, trailing slash included.
  EXPECT_EQ(paths.GetSubPath(), "/Corvane/CSupdates/OVST/");
  EXPECT_TRUE(fs::is_directory(temp_ / "common/Corvane/CSupdates/OVST"));
}

// Eight threads ask for the instance at the same time, and every one must get the same address.
TEST(VistaPathsInstance, IsOneInstanceForAllThreadsBuiltFromTheProcessEnvironment) {
  std::vector<TVistaPaths*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (auto& slot : seen) threads.emplace_back([&slot] { slot = &TVistaPaths::GetInstance(); });
  for (auto& thread : threads) thread.join();
  for (TVistaPaths* instance : seen) EXPECT_EQ(instance, &TVistaPaths::GetInstance());
  // The test environment points the folders at a temp folder (ProcessFolders.cpp).
  EXPECT_EQ(TVistaPaths::GetInstance().GetAppDataPath(), std::getenv("OVISTO_USER_DATA_DIR"));
}

}  // namespace
}  // namespace ovisto
