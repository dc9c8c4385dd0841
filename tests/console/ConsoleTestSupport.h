#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "console/DataModule.h"
#include "platform/svcmgr/ServiceController.h"
#include "shared/SpecialFolders.h"
#include "tests/support/TempFolder.h"

namespace ovisto::console::testing {

// A service controller the test sets: its state, what start and stop answer, its program path;
// it counts the requests. Thread-safe.
class FakeService : public svcmgr::ServiceController {
 public:
  svcmgr::ServiceState Status() override;
  svcmgr::ControlOutcome Start() override;
  svcmgr::ControlOutcome Stop() override;
  std::filesystem::path ProgramPath() override;

  void Set(svcmgr::ServiceState state);
  void Answer(svcmgr::ControlOutcome outcome);
  void SetProgramPath(std::filesystem::path path);
  int Starts() const;
  int Stops() const;

 private:
  mutable std::mutex mutex_;
  svcmgr::ServiceState state_ = svcmgr::ServiceState::Stopped;
  svcmgr::ControlOutcome outcome_ = svcmgr::ControlOutcome::Sent;
  std::filesystem::path programPath_;
  int starts_ = 0;
  int stops_ = 0;
};

// The special folders of one test: common and user data below a temp folder.
class TestFolders {
 public:
  TestFolders();
  TVistaPaths& Paths() { return *paths_; }
  std::filesystem::path Root() const { return temp_.Path() / "common/Corvane/Ovisto"; }
  const std::filesystem::path& Temp() const { return temp_.Path(); }

 private:
  ovisto::testing::TempFolder temp_;
  std::unique_ptr<TVistaPaths> paths_;
};

// Runs the event loop until `done` answers true or `timeout` passes; the answer of `done`.
bool ProcessEventsUntil(const std::function<bool()>& done,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Once a message box is shown (within 10 s), closes it and hands back its text.
class MessageBoxCloser {
 public:
  MessageBoxCloser();
  ~MessageBoxCloser();
  QString Text() const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace ovisto::console::testing
