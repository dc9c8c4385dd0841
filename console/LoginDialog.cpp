/*
 * Builds a fixed-size login dialog whose user field is preset to "admin" and whose password is
 * checked against table USR when the dialog is accepted. Accepting goes through done(), which
 * calls PasswordMatches to run a parameterised query in its own read-only transaction. Only a
 * found row lets QDialog::done close the dialog. showEvent clears the password each time the
 * dialog appears. An event filter on the four controls turns Enter, Esc and End into focus moves
 * or button clicks.
 */
#include "console/LoginDialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/fb/Database.h"
#include "platform/fb/DbError.h"
#include "platform/fb/Statement.h"
#include "platform/fb/Transaction.h"

namespace ovisto::console {

namespace {

// Both named parameters are bound as text in PasswordMatches, so the typed values never become
// part of the SQL text; a match means only that some row comes back.
constexpr const char* kCheckStatement = "SELECT * FROM USR WHERE login = :login AND pass = :pass";

}  // namespace

TFLogin::TFLogin(QWidget* parent) : QDialog(parent) {
  setObjectName("FLogin");
  setWindowTitle(QString::fromUtf8("Identificación"));
  setFixedSize(324, 192);

  Titulo = new QLabel(QString::fromUtf8("Identificación"), this);
  Titulo->setObjectName("Titulo");
  QFont titleFont = Titulo->font();
  titleFont.setBold(true);
  titleFont.setPointSize(titleFont.pointSize() + 4);
  Titulo->setFont(titleFont);

  auto* label2 = new QLabel("Nombre Usuario:", this);
  label2->setObjectName("Label2");
  auto* label1 = new QLabel(QString::fromUtf8("Contraseña:"), this);
  label1->setObjectName("Label1");

  // The user is preset and read-only, so its text is never empty and showEvent always puts the
  // focus on the password.
  EUsuario = new QLineEdit("admin", this);
  EUsuario->setObjectName("EUsuario");
  EUsuario->setReadOnly(true);
  EUsuario->setToolTip("Nombre de Usuario...");
  EPassword = new QLineEdit(this);
  EPassword->setObjectName("EPassword");
  EPassword->setEchoMode(QLineEdit::Password);
  EPassword->setToolTip(QString::fromUtf8("Contraseña..."));

  bbAceptar = new QPushButton("Aceptar", this);
  bbAceptar->setObjectName("bbAceptar");
  bbAceptar->setDefault(true);
  bbCancelar = new QPushButton("Cancelar", this);
  bbCancelar->setObjectName("bbCancelar");
  connect(bbAceptar, &QPushButton::clicked, this, &QDialog::accept);
  connect(bbCancelar, &QPushButton::clicked, this, &QDialog::reject);

  auto* fields = new QGridLayout;
  fields->addWidget(label2, 0, 0);
  fields->addWidget(EUsuario, 0, 1);
  fields->addWidget(label1, 1, 0);
  fields->addWidget(EPassword, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(bbAceptar);
  buttons->addWidget(bbCancelar);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Titulo);
  layout->addLayout(fields);
  layout->addStretch();
  layout->addLayout(buttons);

  setTabOrder(EUsuario, EPassword);
  setTabOrder(EPassword, bbAceptar);
  setTabOrder(bbAceptar, bbCancelar);
  // Each control gets the dialog as its event filter, so eventFilter sees their key presses before
  // the controls do; the casts give the initializer list a single element type.
  for (QWidget* control : {static_cast<QWidget*>(EUsuario), static_cast<QWidget*>(EPassword),
                           static_cast<QWidget*>(bbAceptar), static_cast<QWidget*>(bbCancelar)})
    control->installEventFilter(this);
}

// Delegates to the plain constructor to build the widgets, then keeps only a pointer, so the
// database must stay alive as long as the dialog.
TFLogin::TFLogin(QWidget* parent, fb::Database& database) : TFLogin(parent) {
  database_ = &database;
}

void TFLogin::FocusAndSelect(QWidget* widget) {
  widget->setFocus(Qt::OtherFocusReason);
  // Only line edits get their text selected; focusing a button just moves the focus.
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->selectAll();
}

void TFLogin::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Clearing on every show means a reopened dialog never keeps the previous password.
  EPassword->clear();
  FocusAndSelect(EUsuario->text().isEmpty() ? static_cast<QWidget*>(EUsuario)
                                            : static_cast<QWidget*>(EPassword));
}

std::optional<bool> TFLogin::PasswordMatches() {
  // Without a database the check reports a plain mismatch rather than an error, so done keeps the
  // dialog open and shows the wrong-password message.
  if (database_ == nullptr) return false;
  try {
    fb::Transaction transaction(*database_, {.readOnly = true});
    bool found = false;
    {
      fb::Statement check(transaction, kCheckStatement);
      check.SetText("login", EUsuario->text().toStdString());
      check.SetText("pass", EPassword->text().toStdString());
      check.Execute();
      // A first fetched row counts as a match; no further rows are read.
      found = check.Fetch();
      check.Close();
    }
    transaction.Commit();
    return found;
  } catch (const fb::DbError& error) {
    QMessageBox::critical(this, QApplication::applicationName(),
                          QString::fromStdString(error.what()));
    // The error has already been shown here, so done gets nullopt and skips the wrong-password
    // message.
    return std::nullopt;
  }
}

void TFLogin::done(int result) {
  // Any result other than Accepted (Cancel, Esc, closing the window) closes at once without
  // touching the database.
  if (result != QDialog::Accepted) {
    QDialog::done(result);
    return;
  }
  const std::optional<bool> matches = PasswordMatches();
  // Both false and nullopt land here: the dialog stays open and the password is reselected for
  // retyping.
  if (matches != true) {
    // The message appears only for a real mismatch and only while the dialog is on screen.
    if (matches == false && isVisible()) {
      QMessageBox::information(this, QApplication::applicationName(),
                               "USUARIO Y/O PASSWORD INCORRECTOS!");
    }
    FocusAndSelect(EPassword);
    return;
  }
  QDialog::done(result);
}

bool TFLogin::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto* widget = qobject_cast<QWidget*>(watched);
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (widget == nullptr) return false;
  // Returning true swallows the key, so Enter in an edit moves on instead of pressing the default
  // button. For example, Enter in EPassword moves to bbAceptar, and a second Enter clicks it,
  // which runs done(Accepted).
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
      button->click();
    } else {
      focusNextChild();
    }
    return true;
  }
  if (key == Qt::Key_Escape) {
    // EUsuario is first in the tab order, so Esc there rejects. Esc in EPassword goes back to
    // EUsuario with "admin" selected.
    if (widget == EUsuario) {
      reject();
    } else {
      focusPreviousChild();
      if (QWidget* now = focusWidget()) FocusAndSelect(now);
    }
    return true;
  }
  // The focus moves to Aceptar, but returning false still delivers the key to the control it was
  // sent to.
  if (key == Qt::Key_End) bbAceptar->setFocus(Qt::OtherFocusReason);
  return false;
}

}  // namespace ovisto::console
