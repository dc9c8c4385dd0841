/*
 * Checks PidFile's lifetime. Constructing one locks and creates an empty file, Publish writes the
 * process id and a newline, and destruction removes the file and frees the lock. A second holder
 * of the same path throws std::system_error while the first lives. A stale file with no lock is
 * taken over, and a failure to create the file names the path in its message.
 */
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/svcmgr/PidFile.h"
#include "tests/support/TempFolder.h"

namespace ovisto::svcmgr {
namespace {

// Reads the whole file; a missing file gives an empty string.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(PidFile, IsLockedWhileHeldAndHoldsThePidOncePublished) {
  testing::TempFolder folder;
  const auto path = folder.Path() / "ovisto.pid";
  {
    PidFile pid(path);
    EXPECT_TRUE(IsPidFileLocked(path));
    // The file is empty until Publish, so a reader sees either nothing or a complete id.
    EXPECT_EQ(ReadAll(path), "");
    pid.Publish();
    EXPECT_EQ(ReadAll(path), std::to_string(::getpid()) + "\n");
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(IsPidFileLocked(path));
}

TEST(PidFile, SecondHolderIsRefusedUntilTheFirstEnds) {
  testing::TempFolder folder;
  const auto path = folder.Path() / "ovisto.pid";
  // An optional built in place lets the test end the first holder at a chosen point with reset().
  std::optional<PidFile> first(std::in_place, path);
  EXPECT_THROW(PidFile second(path), std::system_error);
  first.reset();
  EXPECT_NO_THROW(PidFile third(path));
}

TEST(PidFile, StalePidFileWithoutLockIsTakenOver) {
  testing::TempFolder folder;
  const auto path = folder.Path() / "ovisto.pid";
  // The file holds an id but no process holds the lock, so the constructor may replace it.
  std::ofstream(path) << "999999\n";
  EXPECT_FALSE(IsPidFileLocked(path));
  PidFile pid(path);
  pid.Publish();
  EXPECT_EQ(ReadAll(path), std::to_string(::getpid()) + "\n");
}

TEST(PidFile, UnwritableFolderNamesThePath) {
  try {
    PidFile pid("/nonexistent-folder/ovisto.pid");
    FAIL() << "no exception";
  } catch (const std::system_error& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent-folder/ovisto.pid"), std::string::npos);
  }
}

}  // namespace
}  // namespace ovisto::svcmgr
