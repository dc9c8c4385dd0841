#pragma once

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ovisto::fb {
class Database;
}

namespace ovisto::console {

// The ERP administrator's login ("Identificación"): the user "admin" (read-only) and a
// password, checked against the ERP's table USR when the operator accepts. The password is
// compared by the database as a bound parameter, in the ERP's own format; it is never logged
// or shown. A wrong password keeps the dialog open with "USUARIO Y/O PASSWORD INCORRECTOS!".
//
// Keys while a control of the dialog has the focus: Enter clicks a focused button and moves
// from an edit to the next control; Esc moves to the previous control (selecting an edit's
// text) and closes the dialog from the first one; End moves to "Aceptar".
//
// A modal dialog of the window thread; the database must outlive it.
class TFLogin : public QDialog {
 public:
  explicit TFLogin(QWidget* parent = nullptr);
  // The check runs on `database` (in a short read-only transaction of its own).
  TFLogin(QWidget* parent, fb::Database& database);

  QLabel* Titulo;
  QLineEdit* EUsuario;
  QLineEdit* EPassword;
  QPushButton* bbAceptar;
  QPushButton* bbCancelar;

  // Accepting runs the check and closes only when the password is right.
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Whether USR holds the login with that password; nothing after a database error (shown).
  std::optional<bool> PasswordMatches();
  void FocusAndSelect(QWidget* widget);

  fb::Database* database_ = nullptr;
};

}  // namespace ovisto::console
