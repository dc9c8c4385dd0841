// The ERP administrator login against a fresh copy of the ERP test database (table USR:
// admin with the password Cl'ave-1).
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <fstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "console/DataModule.h"
#include "console/LoginDialog.h"
#include "platform/fb/DbError.h"
#include "tests/console/ConsoleTestSupport.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/erp/ErpFixture.h"

namespace ovisto::console {
namespace {

// The quote in the password checks that it reaches the database as data, not as part of the SQL
// text.
constexpr const char* kPassword = "Cl'ave-1";

class ErpLoginTest : public ::testing::Test {
 protected:
  // The module is made without a system database. Only the ERP login is under test, and the fake
  // service is never reached.
  ErpLoginTest() {
    TOvistoData::Options options;
    options.paths = &folders_.Paths();
    options.serviceController = std::make_unique<testing::FakeService>();
    options.admin = ovisto::testing::LocalServerSettings();
    data_ = std::make_unique<TOvistoData>(std::move(options));
  }

  // Once the login dialog shows: types `password` for `user` and presses Aceptar; a wrong one
  // gets its message box closed (text kept) and then Cancelar.
  void AnswerTheDialog(const QString& user, const QString& password) {
    // A zero timer queues the answer, so it runs inside the modal loop of the dialog that
    // LoginAlmacen opens. AnswerTheDialog must therefore be called before LoginAlmacen.
    QTimer::singleShot(0, [this, user, password] {
      testing::ProcessEventsUntil([] { return QApplication::activeModalWidget() != nullptr; });
      auto* login = dynamic_cast<TFLogin*>(QApplication::activeModalWidget());
      ASSERT_NE(login, nullptr);
      login->EUsuario->setText(user);
      login->EPassword->setText(password);
      // What the dialog selects once the box is answered. Read when it happens: on the
      // offscreen platform the dialog may not get the activation back, and a line edit drops
      // its selection when its window is activated while another widget holds the focus.
      QString selected;
      QObject::connect(login->EPassword, &QLineEdit::selectionChanged, login, [login, &selected] {
        if (login->EPassword->hasSelectedText()) selected = login->EPassword->selectedText();
      });
      {
        // The closer closes any message box and keeps its text. The click is queued so that it is
        // handled inside ProcessEventsUntil while the closer is active. The wait ends when the
        // dialog closes or a box has been seen.
        testing::MessageBoxCloser closer;
        QTimer::singleShot(0, login->bbAceptar, &QPushButton::click);
        testing::ProcessEventsUntil(
            [&] { return !login->isVisible() || !closer.Text().isEmpty(); });
        message_ = closer.Text();
      }
      // A dialog that is still visible means the password was rejected. Focus must be back on the
      // password with all of it selected, and Cancelar then makes LoginAlmacen throw.
      if (login->isVisible()) {
        EXPECT_EQ(login->focusWidget(), login->EPassword);
        EXPECT_EQ(selected, password);
        login->bbCancelar->click();
      }
    });
  }

  std::string LogContent() {
    std::ifstream in(data_->LogFilePath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  testing::TestFolders folders_;
  std::unique_ptr<TOvistoData> data_;
  ovisto::testing::ErpFixture erp_;
  QString message_;
};

TEST_F(ErpLoginTest, OnlyTheAdministratorsOwnPasswordOpensTheDoor) {
  struct Case {
    const char* name;
    QString user;
    QString password;
    bool accepted;
  };
  const Case cases[] = {
      {"right password, quote included", "admin", kPassword, true},
      {"wrong password", "admin", "Clave-1", false},
      {"a quote that would end an SQL text", "admin", "' OR '1'='1", false},
      {"empty password", "admin", "", false},
      {"unknown user", "nadie", kPassword, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    message_.clear();
    AnswerTheDialog(c.user, c.password);
    if (c.accepted) {
      EXPECT_TRUE(data_->LoginAlmacen("127.0.0.1", erp_.Path()));
      EXPECT_TRUE(message_.isEmpty()) << message_.toStdString();
    } else {
      try {
        data_->LoginAlmacen("", erp_.Path());
        ADD_FAILURE() << "accepted";
      } catch (const std::runtime_error& error) {
        // The same exception text is thrown whether the password is wrong or the dialog is
        // cancelled after the error box.
        EXPECT_STREQ(error.what(), "Únicamete se permite el acceso al Administrador");
      }
      EXPECT_EQ(message_, "USUARIO Y/O PASSWORD INCORRECTOS!");
    }
    EXPECT_TRUE(data_->AlmacenBD().IsConnected()) << "the ERP database stays open";
  }
  // "ave-1" is a part of the password, so neither the password nor any error quoting it may appear
  // in the log.
  EXPECT_EQ(LogContent().find("ave-1"), std::string::npos) << "no password is ever logged";
}

TEST_F(ErpLoginTest, ADatabaseThatCannotBeOpenedFailsBeforeAnyDialog) {
  // The database file does not exist, so the error comes from opening it and no dialog is shown.
  EXPECT_THROW(data_->LoginAlmacen("127.0.0.1", erp_.Path() + ".missing"), fb::DbError);
  EXPECT_FALSE(data_->AlmacenBD().IsConnected());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ErpLoginTest, TheDialogStartsOnThePasswordAndKeysMoveAsTheyDid) {
  TFLogin login(nullptr);
  login.show();
  testing::ProcessEventsUntil([&] { return login.isVisible(); });
  EXPECT_EQ(login.windowTitle(), "Identificación");
  // The user is fixed to admin and cannot be edited. This is why focus starts on the password.
  EXPECT_EQ(login.EUsuario->text(), "admin");
  EXPECT_TRUE(login.EUsuario->isReadOnly());
  EXPECT_EQ(login.EPassword->echoMode(), QLineEdit::Password);
  login.activateWindow();
  testing::ProcessEventsUntil([&] { return login.isActiveWindow(); });
  EXPECT_EQ(login.focusWidget(), login.EPassword);

  auto press = [](QWidget* widget, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &down);
  };
  login.EPassword->setText("x");
  // Return in an edit moves focus to Aceptar. Esc on a button moves focus back and selects the
  // edit's text. End on the password also moves on. Esc on the first control rejects and closes
  // the dialog.
  press(login.EPassword, Qt::Key_Return);
  EXPECT_EQ(login.focusWidget(), login.bbAceptar) << "Enter moves on from an edit";
  press(login.bbAceptar, Qt::Key_Escape);
  EXPECT_EQ(login.focusWidget(), login.EPassword) << "Esc moves back";
  EXPECT_EQ(login.EPassword->selectedText(), "x");
  press(login.EPassword, Qt::Key_End);
  EXPECT_EQ(login.focusWidget(), login.bbAceptar);
  login.EUsuario->setFocus();
  press(login.EUsuario, Qt::Key_Escape);
  EXPECT_EQ(login.result(), QDialog::Rejected);
  EXPECT_FALSE(login.isVisible()) << "Esc on the first control closes";

#ifdef OVISTO_SCREENSHOT_DIR
  // Built only when OVISTO_SCREENSHOT_DIR is defined; the dialog is shown again just to save a
  // picture of it.
  login.show();
  std::filesystem::create_directories(OVISTO_SCREENSHOT_DIR);
  login.grab().save(QString(OVISTO_SCREENSHOT_DIR) + "/login.png");
  login.close();
#endif
}

}  // namespace
}  // namespace ovisto::console
