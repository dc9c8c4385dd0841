// The systemd backend against a stand-in "systemctl" first on PATH: a script that records its
// arguments, one per line, and answers from files the test writes.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/svcmgr/SystemdController.h"
#include "tests/support/TempFolder.h"

namespace ovisto::svcmgr {
namespace {

// Prints show.txt for "show", stderr.txt to standard error, exits with exit.txt (default 0).
constexpr const char* kStub = R"sh(#!/bin/sh
dir=$(dirname "$0")
for word in "$@"; do printf '%s\n' "$word" >> "$dir/calls.txt"; done
echo '--' >> "$dir/calls.txt"
[ "$3" = "--property=LoadState,ActiveState" ] || [ "$3" = "--property=LoadState,ExecStart" ] && cat "$dir/show.txt"
[ -f "$dir/stderr.txt" ] && cat "$dir/stderr.txt" >&2
exit "$(cat "$dir/exit.txt" 2>/dev/null || echo 0)"
)sh";

// SetUp writes the stub into the temporary folder, makes it executable and puts the folder first
// on PATH, so a systemctl found through PATH is the stub. TearDown puts the saved PATH back.
class SystemdControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto stub = temp_.Path() / "systemctl";
    std::ofstream(stub) << kStub;
    ::chmod(stub.c_str(), 0755);
    const char* path = std::getenv("PATH");
    savedPath_ = path != nullptr ? path : "";
    ::setenv("PATH", (temp_.Path().string() + ":" + savedPath_).c_str(), 1);
  }
  void TearDown() override { ::setenv("PATH", savedPath_.c_str(), 1); }

  // Truncates the file, so each case replaces the previous case's answer.
  void Write(const char* name, const std::string& text) {
    std::ofstream(temp_.Path() / name, std::ios::trunc) << text;
  }
  // The calls so far, each as its arguments joined by blanks.
  std::vector<std::string> Calls() {
    // The stub ends each call with a "--" line, so the lines between markers become one call
    // joined by blanks. The file is then removed, so the next read sees only newer calls.
    std::ifstream in(temp_.Path() / "calls.txt");
    std::vector<std::string> calls;
    std::string call;
    for (std::string line; std::getline(in, line);) {
      if (line == "--") {
        calls.push_back(call);
        call.clear();
      } else {
        call += (call.empty() ? "" : " ") + line;
      }
    }
    std::filesystem::remove(temp_.Path() / "calls.txt");
    return calls;
  }

  testing::TempFolder temp_;
  std::string savedPath_;
  SystemdController controller_;
};

// A LoadState other than loaded, or a failing systemctl, gives Unknown. reloading counts as
// Running and failed as Stopped.
TEST_F(SystemdControllerTest, MapsTheUnitStateToTheConsoleStates) {
  struct Case {
    const char* show;
    int exitCode;
    ServiceState state;
  };
  const Case cases[] = {
      {"LoadState=loaded\nActiveState=active\n", 0, ServiceState::Running},
      {"LoadState=loaded\nActiveState=reloading\n", 0, ServiceState::Running},
      {"LoadState=loaded\nActiveState=activating\n", 0, ServiceState::StartPending},
      {"LoadState=loaded\nActiveState=deactivating\n", 0, ServiceState::StopPending},
      {"LoadState=loaded\nActiveState=inactive\n", 0, ServiceState::Stopped},
      {"LoadState=loaded\nActiveState=failed\n", 0, ServiceState::Stopped},
      {"LoadState=not-found\nActiveState=inactive\n", 0, ServiceState::Unknown},
      {"", 1, ServiceState::Unknown},  // systemctl cannot reach the manager
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.show);
    Write("show.txt", c.show);
    Write("exit.txt", std::to_string(c.exitCode));
    EXPECT_EQ(controller_.Status(), c.state);
    // One show call asks for both properties. The stub prints show.txt only for this exact
    // property list.
    EXPECT_EQ(Calls(),
              std::vector<std::string>{"show ovisto.service --property=LoadState,ActiveState"});
  }
}

// The outcome comes from standard error and the exit code. "Access denied" and "Interactive
// authentication required" mean AccessDenied, "not found" means NotInstalled, and any other
// failure means Failed. Start and Stop get the same stub answers, so they must give the same
// outcome.
TEST_F(SystemdControllerTest, StartAndStopAskWithoutWaitingAndTellARefusal) {
  struct Case {
    const char* stderrText;
    int exitCode;
    ControlOutcome outcome;
  };
  const Case cases[] = {
      {"", 0, ControlOutcome::Sent},
      {"Failed to start ovisto.service: Access denied\n", 4, ControlOutcome::AccessDenied},
      {"Failed to start ovisto.service: Interactive authentication required.\n", 1,
       ControlOutcome::AccessDenied},
      {"Failed to start ovisto.service: Unit ovisto.service not found.\n", 5,
       ControlOutcome::NotInstalled},
      {"Job for ovisto.service failed.\n", 1, ControlOutcome::Failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stderrText);
    Write("stderr.txt", c.stderrText);
    Write("exit.txt", std::to_string(c.exitCode));
    EXPECT_EQ(controller_.Start(), c.outcome);
    EXPECT_EQ(controller_.Stop(), c.outcome);
    // Both calls disable password prompts and pass --no-block, so systemctl returns without
    // waiting for the unit to change state.
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"--no-ask-password --no-block start ovisto.service",
                                        "--no-ask-password --no-block stop ovisto.service"}));
  }
}

// The program path is read from the path= field of ExecStart. A unit that is not found, with an
// empty ExecStart, gives an empty path.
TEST_F(SystemdControllerTest, ProgramPathComesFromTheUnitsExecStart) {
  Write("show.txt",
        "LoadState=loaded\nExecStart={ path=/opt/ovisto/bin/OvistoSVC ; "
        "argv[]=/opt/ovisto/bin/OvistoSVC ; ignore_errors=no ; start_time=[n/a] ; "
        "stop_time=[n/a] ; pid=0 ; code=(null) ; status=0/0 }\n");
  EXPECT_EQ(controller_.ProgramPath(), "/opt/ovisto/bin/OvistoSVC");
  EXPECT_EQ(Calls(),
            std::vector<std::string>{"show ovisto.service --property=LoadState,ExecStart"});

  Write("show.txt", "LoadState=not-found\nExecStart=\n");
  EXPECT_EQ(controller_.ProgramPath(), "");
}

// Blanks inside the path are kept; only the " ;" after it ends the field.
TEST(ExecStartProgramTest, TakesThePathUpToItsSeparator) {
  EXPECT_EQ(ExecStartProgram("{ path=/usr/bin/a b ; argv[]=/usr/bin/a b }"), "/usr/bin/a b");
  EXPECT_EQ(ExecStartProgram(""), "");
}

}  // namespace
}  // namespace ovisto::svcmgr
