#pragma once

// Answers the modal windows that the code under test opens, one step per window, in order: each
// step gets the window once it shows (a message box, a dialog) and closes it. Every message box
// is recorded. A window beyond the steps is recorded too and cancelled, so that a test never
// hangs on it; Unanswered() then counts it.

#include <QMessageBox>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace ovisto::console::testing {

struct ShownBox {
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};

class ModalScript {
 public:
  using Step = std::function<void(QWidget*)>;

  explicit ModalScript(std::vector<Step> steps = {});
  ~ModalScript();
  ModalScript(const ModalScript&) = delete;
  ModalScript& operator=(const ModalScript&) = delete;

  const std::vector<ShownBox>& Boxes() const;
  // Steps not used yet.
  int Pending() const;
  // Windows that came after the last step.
  int Unanswered() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A message box answered with `button`.
ModalScript::Step Answer(QMessageBox::StandardButton button);
// The ERP administrator's login: `password` typed, "Aceptar" pressed.
ModalScript::Step AdminLogin(const QString& password);
// Any dialog cancelled.
ModalScript::Step Cancel();
// A dialog handed to `act`, which closes it.
template <typename Dialog>
ModalScript::Step With(std::function<void(Dialog&)> act) {
  return [act](QWidget* window) {
    if (auto* dialog = dynamic_cast<Dialog*>(window)) act(*dialog);
  };
}

}  // namespace ovisto::console::testing
