/*
 * Holds the console tests' helpers: a scripted service controller behind one mutex, per-test
 * folders, a bounded event-loop wait, two message-box handlers and a data module factory. The box
 * handlers poll the top-level widgets every 10 ms on the GUI thread, so they act only while the
 * test turns the event loop, for example through ProcessEventsUntil or a modal dialog's own loop.
 */
#include "tests/console/ConsoleTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <fstream>
#include <set>
#include <thread>

#include "tests/support/TestDatabase.h"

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

// The lookup answers only the two data folder names, pointing them into the test's temp folder.
// Every other name gets no value.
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
    // done is checked before the clock, so a condition that is already true returns true without
    // processing any events.
    if (std::chrono::steady_clock::now() > until) return false;
    // Handles up to 20 ms of events, then sleeps 5 ms, so background work gets time between
    // rounds.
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
  // The timer lives in Impl, so the connection and its raw pointer go away together when Impl is
  // destroyed.
  QObject::connect(&impl->timer, &QTimer::timeout, [impl] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (box == nullptr || !box->isVisible()) continue;
      impl->text = box->text();
      impl->timer.stop();
      box->done(QMessageBox::Ok);
      return;
    }
    // Gives up after 1000 ticks of 10 ms, about 10 s, with no box found. Text then stays empty.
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

struct MessageBoxAnswers::Impl {
  std::vector<QMessageBox::StandardButton> answers;
  std::vector<Box> boxes;
  std::set<QMessageBox*> answered;
  QTimer timer;
};

MessageBoxAnswers::MessageBoxAnswers(std::vector<QMessageBox::StandardButton> answers)
    : impl_(std::make_unique<Impl>()) {
  impl_->answers = std::move(answers);
  Impl* impl = impl_.get();
  QObject::connect(&impl->timer, &QTimer::timeout, [impl] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      // The answered set keeps a box that is still visible after being answered from being
      // recorded twice.
      if (box == nullptr || !box->isVisible() || impl->answered.contains(box)) continue;
      impl->answered.insert(box);
      impl->boxes.push_back({box->windowTitle(), box->text(), box->icon()});
      const std::size_t index = impl->boxes.size() - 1;
      // The n-th recorded box gets the n-th answer. For example, with {Yes}, the first box gets
      // Yes and the second Ok, and a box without the chosen button but with No gets No.
      QMessageBox::StandardButton answer =
          index < impl->answers.size() ? impl->answers[index] : QMessageBox::Ok;
      if (box->button(answer) == nullptr && box->button(QMessageBox::No) != nullptr)
        answer = QMessageBox::No;
      // Clicking the button runs the box's own button handling. done is used only when the box has
      // no such button.
      if (QAbstractButton* button = box->button(answer)) {
        button->click();
      } else {
        box->done(answer);
      }
      // Only one box is handled per tick, so boxes are recorded in the order they appeared.
      return;
    }
  });
  impl->timer.start(10);
}

MessageBoxAnswers::~MessageBoxAnswers() {
  impl_->timer.stop();
}

std::vector<MessageBoxAnswers::Box> MessageBoxAnswers::Boxes() const {
  return impl_->boxes;
}

std::vector<QString> MessageBoxAnswers::Texts() const {
  std::vector<QString> texts;
  for (const Box& box : impl_->boxes) texts.push_back(box.text);
  return texts;
}

OutsideServices UnreachableServices() {
  OutsideServices services;
  services.publicAddressUrl = "https://127.0.0.1:9";
  services.noIpUrl = "https://127.0.0.1:9";
  return services;
}

std::unique_ptr<TOvistoData> MakeDataModule(TestFolders& folders, FakeService** service,
                                            const std::string& databaseFolder,
                                            OutsideServices outside) {
  // With a folder given, writes OVST.ini under Root() naming it. For example, "/tmp/db" gives
  // "[Sistema]\nRutaBDSistema=/tmp/db".
  if (!databaseFolder.empty()) {
    std::filesystem::create_directories(folders.Root());
    std::ofstream(folders.Root() / "OVST.ini")
        << "[Sistema]\nRutaBDSistema=" << databaseFolder << "\n";
  }
  auto fake = std::make_unique<FakeService>();
  // The handed-back pointer stays usable only while the returned data module owns the fake.
  if (service != nullptr) *service = fake.get();
  TOvistoData::Options options;
  options.paths = &folders.Paths();
  options.serviceController = std::move(fake);
  options.admin = ovisto::testing::LocalServerSettings();
  options.outside = std::move(outside);
  return std::make_unique<TOvistoData>(std::move(options));
}

}  // namespace ovisto::console::testing
