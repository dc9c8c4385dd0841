#include "tests/console/ConsoleTestSupport.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <thread>

namespace ovisto::console::testing {

svcmgr::ServiceState FakeService::Status() {
  const std::lock_guard lock(mutex_);
  return state_;
}

svcmgr::ControlOutcome FakeService::Start() {
  const std::lock_guard lock(mutex_);
  ++starts_;
  return outcome_;
}

svcmgr::ControlOutcome FakeService::Stop() {
  const std::lock_guard lock(mutex_);
  ++stops_;
  return outcome_;
}

std::filesystem::path FakeService::ProgramPath() {
  const std::lock_guard lock(mutex_);
  return programPath_;
}

void FakeService::Set(svcmgr::ServiceState state) {
  const std::lock_guard lock(mutex_);
  state_ = state;
}

void FakeService::Answer(svcmgr::ControlOutcome outcome) {
  const std::lock_guard lock(mutex_);
  outcome_ = outcome;
}

void FakeService::SetProgramPath(std::filesystem::path path) {
  const std::lock_guard lock(mutex_);
  programPath_ = std::move(path);
}

int FakeService::Starts() const {
  const std::lock_guard lock(mutex_);
  return starts_;
}

int FakeService::Stops() const {
  const std::lock_guard lock(mutex_);
  return stops_;
}

TestFolders::TestFolders()
    : paths_(std::make_unique<TVistaPaths>(
          [this](const std::string& name) -> std::optional<std::string> {
            if (name == "OVISTO_COMMON_DATA_DIR") return (temp_.Path() / "common").string();
            if (name == "OVISTO_USER_DATA_DIR") return (temp_.Path() / "user").string();
            return std::nullopt;
          })) {}

bool ProcessEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

struct MessageBoxCloser::Impl {
  QString text;
  QTimer timer;
  int ticks = 0;
};

MessageBoxCloser::MessageBoxCloser() : impl_(std::make_shared<Impl>()) {
  Impl* impl = impl_.get();
  QObject::connect(&impl->timer, &QTimer::timeout, [impl] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (box == nullptr || !box->isVisible()) continue;
      impl->text = box->text();
      impl->timer.stop();
      box->done(QMessageBox::Ok);
      return;
    }
    if (++impl->ticks > 1000) impl->timer.stop();
  });
  impl->timer.start(10);
}

MessageBoxCloser::~MessageBoxCloser() {
  impl_->timer.stop();
}

QString MessageBoxCloser::Text() const {
  return impl_->text;
}

}  // namespace ovisto::console::testing
