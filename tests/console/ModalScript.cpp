#include "tests/console/ModalScript.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <deque>

#include "console/LoginDialog.h"

namespace ovisto::console::testing {

struct ModalScript::Impl {
  std::deque<Step> steps;
  std::vector<ShownBox> boxes;
  int unanswered = 0;
  QPointer<QWidget> last;
  QTimer timer;

  void Tick() {
    QWidget* window = QApplication::activeModalWidget();
    if (window == nullptr || !window->isVisible() || window == last) return;
    last = window;
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
      boxes.push_back({box->windowTitle(), box->text(), box->icon()});
    }
    if (steps.empty()) {
      ++unanswered;
      if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->done(QDialog::Rejected);
      return;
    }
    Step step = std::move(steps.front());
    steps.pop_front();
    // Outside this timer's slot, so that a window the step opens gets its own turn.
    QTimer::singleShot(0, window, [step = std::move(step), window] { step(window); });
  }
};

ModalScript::ModalScript(std::vector<Step> steps) : impl_(std::make_unique<Impl>()) {
  impl_->steps.assign(steps.begin(), steps.end());
  Impl* impl = impl_.get();
  QObject::connect(&impl->timer, &QTimer::timeout, [impl] { impl->Tick(); });
  impl->timer.start(5);
}

ModalScript::~ModalScript() {
  impl_->timer.stop();
}

const std::vector<ShownBox>& ModalScript::Boxes() const {
  return impl_->boxes;
}

int ModalScript::Pending() const {
  return static_cast<int>(impl_->steps.size());
}

int ModalScript::Unanswered() const {
  return impl_->unanswered;
}

ModalScript::Step Answer(QMessageBox::StandardButton button) {
  return [button](QWidget* window) {
    if (auto* box = qobject_cast<QMessageBox*>(window)) box->done(button);
  };
}

ModalScript::Step AdminLogin(const QString& password) {
  return [password](QWidget* window) {
    auto* login = dynamic_cast<TFLogin*>(window);
    if (login == nullptr) {
      if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->done(QDialog::Rejected);
      return;
    }
    login->EPassword->setText(password);
    login->bbAceptar->click();
  };
}

ModalScript::Step Cancel() {
  return [](QWidget* window) {
    if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->done(QDialog::Rejected);
  };
}

}  // namespace ovisto::console::testing
