/*
 * Both ways of creating the log, OpenSharedLogFile and LogFile's constructor, must leave a setgid,
 * group-writable folder and a group-writable file. The test fixture sets a 022 umask, which would
 * strip the group write bit from anything created through the mask alone. A folder and file that
 * already exist keep their modes and content, and the last argument truncates the file.
 */
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shared/log/LogFile.h"
#include "shared/log/SharedLogFile.h"
#include "tests/support/TempFolder.h"

namespace ovisto {
namespace {

mode_t ModeOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  // The mask keeps the permission, setuid, setgid and sticky bits and drops the file type.
  return info.st_mode & 07777;
}

// The usual umask of a desktop session or a daemon: it must not take the group's write bit.
class SharedLogFileTest : public ::testing::Test {
 protected:
  void SetUp() override { previousMask_ = ::umask(022); }
  void TearDown() override { ::umask(previousMask_); }
  testing::TempFolder temp_;
  mode_t previousMask_ = 0;
};

TEST_F(SharedLogFileTest, BothProgramsMakeAGroupWritableFolderAndFile) {
  struct Case {
    const char* writer;
    std::function<void(const std::filesystem::path& folder)> make;
  };
  const Case cases[] = {
      {"OpenSharedLogFile",
       [](const std::filesystem::path& folder) {
         const int fd = OpenSharedLogFile(folder, folder / "OVST.log", false);
         ASSERT_GE(fd, 0);
         ::close(fd);
       }},
      {"the service's LogFile",
       [](const std::filesystem::path& folder) { LogFile log(folder, "OVST.log", "OVISTO"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.writer);
    // Several missing folder levels must be created, each with the shared mode.
    const auto folder = temp_.Path() / c.writer / "Corvane/Ovisto/Log";
    c.make(folder);
    // 02775 is the setgid bit plus rwxrwxr-x.
    EXPECT_EQ(ModeOf(folder), 02775u);
    EXPECT_EQ(ModeOf(folder / "OVST.log"), 0664u);
  }
}

TEST_F(SharedLogFileTest, ExistingFolderAndFileKeepTheirModesAndContent) {
  const auto folder = temp_.Path() / "Log";
  std::filesystem::create_directory(folder);
  ::chmod(folder.c_str(), 0750);
  { std::ofstream(folder / "OVST.log") << "kept"; }
  ::chmod((folder / "OVST.log").c_str(), 0640);

  const int fd = OpenSharedLogFile(folder, folder / "OVST.log", false);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "+", 1), 1);
  ::close(fd);
  EXPECT_EQ(ModeOf(folder), 0750u);
  EXPECT_EQ(ModeOf(folder / "OVST.log"), 0640u);
  // "kept" plus "+" is 5 bytes, so the descriptor writes at the end of the file rather than over
  // the first byte.
  EXPECT_EQ(std::filesystem::file_size(folder / "OVST.log"), 5u);

  // Passing true empties the existing file.
  const int emptied = OpenSharedLogFile(folder, folder / "OVST.log", true);
  ASSERT_GE(emptied, 0);
  ::close(emptied);
  EXPECT_EQ(std::filesystem::file_size(folder / "OVST.log"), 0u);
}

}  // namespace
}  // namespace ovisto
