// One running copy per user, with real OvistoGUI processes.
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "console/SingleInstance.h"
#include "platform/svcmgr/PidFile.h"
#include "tests/console/ConsoleTestSupport.h"
#include "tests/support/TempFolder.h"

extern char** environ;

namespace ovisto::console {
namespace {

using namespace std::chrono_literals;

// The environment of an OvistoGUI started by the test: its own runtime and data folders, the
// offscreen platform, and a service that is not installed (nothing gets started).
class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_RUNTIME_DIR", temp_.Path().c_str(), 1);
    ::setenv("OVISTO_COMMON_DATA_DIR", (temp_ / "common").c_str(), 1);
    ::setenv("OVISTO_USER_DATA_DIR", (temp_ / "user").c_str(), 1);
    ::setenv("OVISTO_SERVICE_CONTROL", "process", 1);
    ::setenv("OVISTO_SVC_PROGRAM", "/nonexistent/OvistoSVC", 1);
  }
  void TearDown() override {
    for (pid_t pid : started_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    ::unsetenv("OVISTO_SERVICE_CONTROL");
    ::unsetenv("OVISTO_SVC_PROGRAM");
  }

  pid_t StartGui() {
    char* argv[] = {const_cast<char*>("OvistoGUI"), nullptr};
    pid_t pid = -1;
    EXPECT_EQ(::posix_spawn(&pid, OVISTOGUI_PATH, nullptr, nullptr, argv, environ), 0);
    started_.push_back(pid);
    return pid;
  }
  // The exit code once the process ended within `timeout` (events of this process run
  // meanwhile); -1 when it still runs.
  int ExitCode(pid_t pid, std::chrono::milliseconds timeout) {
    int status = 0;
    bool ended = false;
    testing::ProcessEventsUntil([&] { return ended = ::waitpid(pid, &status, WNOHANG) == pid; },
                                timeout);
    if (!ended) return -1;
    std::erase(started_, pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
  }

  ovisto::testing::TempFolder temp_;
  std::vector<pid_t> started_;
};

TEST_F(SingleInstanceTest, ASecondStartAsksTheFirstCopyToComeForwardAndEnds) {
  TSingleInstance first;
  ASSERT_TRUE(first.Acquire());
  int activations = 0;
  first.Listen([&] { ++activations; });

  const pid_t second = StartGui();
  EXPECT_EQ(ExitCode(second, 30s), 0);
  EXPECT_TRUE(testing::ProcessEventsUntil([&] { return activations == 1; }, 5s));

  TSingleInstance third;
  EXPECT_FALSE(third.Acquire()) << "the lock holds within one process too";
  EXPECT_TRUE(third.ActivateRunningCopy());
  EXPECT_TRUE(testing::ProcessEventsUntil([&] { return activations == 2; }, 5s));
}

TEST_F(SingleInstanceTest, TwoRealCopiesLeaveOneRunning) {
  const pid_t first = StartGui();
  const auto lock = temp_.Path() / "OvistoGUI.lock";
  ASSERT_TRUE(testing::ProcessEventsUntil([&] { return svcmgr::IsPidFileLocked(lock); }, 30s))
      << "the first copy did not start";
  const pid_t second = StartGui();
  EXPECT_EQ(ExitCode(second, 30s), 0);
  EXPECT_EQ(ExitCode(first, 500ms), -1) << "the first copy goes on";
}

TEST_F(SingleInstanceTest, TheEndOfTheDesktopSessionEndsTheProgramThroughItsOwnSteps) {
  const pid_t gui = StartGui();
  // The copy listens for later copies once its windows are made.
  ASSERT_TRUE(testing::ProcessEventsUntil(
      [&] { return std::filesystem::exists(temp_.Path() / "OvistoGUI"); }, 60s))
      << "the copy did not start";
  ASSERT_EQ(::kill(gui, SIGTERM), 0);
  EXPECT_EQ(ExitCode(gui, 30s), 0);
  EXPECT_TRUE(std::filesystem::exists(temp_.Path() / "common/Corvane/Ovisto/form_positions.ini"))
      << "the window's placement is saved on the way out";
}

}  // namespace
}  // namespace ovisto::console
