// The start of a downloaded installer as a program of its own.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "console/InstallerLaunch.h"
#include "tests/console/ConsoleTestSupport.h"
#include "tests/support/TempFolder.h"

namespace ovisto::console {
namespace {

namespace fs = std::filesystem;

TEST(StartInstallerTest, StartsTheFileAsAProgramWithoutAShell) {
  ovisto::testing::TempFolder folder;
  // A name a shell would read as two commands.
  const fs::path installer = folder.Path() / "setup 9.0.0.0; touch injected.exe";
  std::ofstream(installer) << "#!/bin/sh\ntouch \"$(dirname \"$0\")/started\"\n";
  std::string failure;
  ASSERT_TRUE(StartInstaller(installer, failure)) << failure;
  EXPECT_TRUE(testing::ProcessEventsUntil([&] { return fs::exists(folder.Path() / "started"); }));
  EXPECT_FALSE(fs::exists(folder.Path() / "injected.exe"));
  EXPECT_FALSE(fs::exists("injected.exe"));

  EXPECT_FALSE(StartInstaller(folder.Path() / "missing.exe", failure));
  EXPECT_NE(failure.find("does not exist"), std::string::npos);
}

}  // namespace
}  // namespace ovisto::console
