#pragma once

#include <QMessageBox>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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

// Answers the message boxes that show while it lives, one after another: the n-th box gets the
// n-th answer (once the answers run out, Ok, or No where a box has no Ok), and keeps what each
// box said.
class MessageBoxAnswers {
 public:
  struct Box {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
  };

  explicit MessageBoxAnswers(std::vector<QMessageBox::StandardButton> answers = {});
  ~MessageBoxAnswers();
  MessageBoxAnswers(const MessageBoxAnswers&) = delete;
  MessageBoxAnswers& operator=(const MessageBoxAnswers&) = delete;

  std::vector<Box> Boxes() const;
  // The texts of the boxes shown so far.
  std::vector<QString> Texts() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Outside services on a loopback port where nothing listens: every request is refused.
OutsideServices UnreachableServices();

// A data module on the test's folders with a scripted service (handed back through `service`
// when asked for). With `databaseFolder`, the ini file names it as the system database's
// folder. The password key lives in the test's user folder.
std::unique_ptr<TOvistoData> MakeDataModule(TestFolders& folders, FakeService** service = nullptr,
                                            const std::string& databaseFolder = "",
                                            OutsideServices outside = UnreachableServices());

}  // namespace ovisto::console::testing
