// User maintenance on a system database made by the service's own code: adding from the code
// field, saving, the password that is never shown and only changes when typed, the question
// before another user replaces unsaved edits, deleting, closing, the profile search, and a user
// made here logging on to the service over HTTPS.
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "console/ProfileSearchDialog.h"
#include "console/UserWindow.h"
#include "shared/business/User.h"
#include "shared/security/PasswordHash.h"
#include "tests/console/ModalScript.h"
#include "tests/console/SystemDbFixture.h"
#include "tests/support/ClientSession.h"
#include "tests/support/PasswordScramble.h"
#include "tests/support/RecordingLog.h"
#include "tests/support/ServiceUnderTest.h"
#include "tests/support/TestDatabase.h"

namespace ovisto::console {
namespace {

using testing::Answer;
using testing::ModalScript;
using testing::ShownBox;
using testing::With;

// Caption of the window and of every question box it asks; compared with the title and with each
// box's caption.
constexpr const char* kCaption = "Mantenimiento de Usuarios";
// The save question is asked both when another code is left over unsaved edits and when the window
// is closed with them; the two trailing newlines are part of the expected text.
constexpr const char* kSaveQuestion = "¿Desea guardar las modificaciones?\n\n";
// Column order is the order Row returns, which kJuan, kEva and the cases' expected rows follow;
// PASS is left out and read on its own through StoredPass.
constexpr const char* kUserRow =
    "SELECT NOMBRE, LOGIN, NOMBRE_COMPLETO, EMAIL, EMAILCC, PERFIL_ FROM USUARIO WHERE USUARIO_ = ";

// Each test starts with the profiles VEN and GER and the users U1 and U2 in the system database,
// and a window made on it afterwards.
class UserWindowTest : public testing::SystemDbFixture {
 protected:
  UserWindowTest() {
    // A low iteration count keeps setup fast; the saving test still verifies "Juan-1" against this
    // hash, so VerifyPassword accepts it.
    constexpr int kFewIterations = 1000;
    // Eva's e-mail columns are NULL, which Row reports as "<null>" (see kEva).
    Execute(
        "INSERT INTO PERFIL VALUES ('VEN', 'Ventas');\n"
        "INSERT INTO PERFIL VALUES ('GER', 'Gerencia');\n"
        "INSERT INTO USUARIO VALUES ('U1', 'Juan', 'juan', " +
        ovisto::testing::SqlLiteral(HashPassword("Juan-1", kFewIterations)) +
        ", 'Juan Pérez', 'juan@tienda.es', 'jefe@tienda.es', 'VEN');\n"
        "INSERT INTO USUARIO VALUES ('U2', 'Eva', 'eva', " +
        ovisto::testing::SqlLiteral(HashPassword("Eva-2", kFewIterations)) +
        ", 'Eva Ruiz', NULL, NULL, 'GER');\n"
        "COMMIT;\n");
    // The window is made after the inserts, so its list shows both users when it opens.
    window_ = std::make_unique<TFMantenUsuarios>(*data_);
  }

  // Types `code` into the code field, key by key, and leaves it.
  void Leave(const QString& code) {
    // Clearing first makes the typed code replace whatever the field holds instead of being
    // appended to it.
    window_->edCodigo->clear();
    // Typing key by key goes through the field's own key handling, which upper-cases input:
    // "nuevo" ends as "NUEVO".
    testing::TypeKeys(window_->edCodigo, code);
    // Called directly, as leaving the field would; it loads the user, offers to add a missing
    // code, or asks about unsaved edits, as the tests below show.
    window_->edCodigoExit();
  }
  // Returns the user's kUserRow columns as text, or an empty vector when no such user exists,
  // which tests use to check that a row is absent.
  std::vector<std::string> Row(const std::string& code) {
    const auto rows = Rows(kUserRow + ovisto::testing::SqlLiteral(code));
    return rows.empty() ? std::vector<std::string>{} : rows.front();
  }
  // Returns the stored PASS hash, or an empty string when the user is missing.
  std::string StoredPass(const std::string& code) {
    const auto rows =
        Rows("SELECT PASS FROM USUARIO WHERE USUARIO_ = " + ovisto::testing::SqlLiteral(code));
    return rows.empty() ? std::string() : rows.front().front();
  }
  // Checks the enabled state in the order save, add, delete, cancel; a freshly opened window
  // expects (false, true, false, false), only adding.
  void ExpectActions(bool save, bool add, bool remove, bool cancel) {
    EXPECT_EQ(window_->acSave->isEnabled(), save);
    EXPECT_EQ(window_->acAdd->isEnabled(), add);
    EXPECT_EQ(window_->acDelete->isEnabled(), remove);
    EXPECT_EQ(window_->acCancel->isEnabled(), cancel);
  }

  // Tests that need a clean window for each case replace it; the fixture's constructor makes the
  // first one.
  std::unique_ptr<TFMantenUsuarios> window_;
};

// U1's row as inserted, in kUserRow's column order.
const std::vector<std::string> kJuan = {"Juan",           "juan",           "Juan Pérez",
                                        "juan@tienda.es", "jefe@tienda.es", "VEN"};
// NULL columns come back as "<null>".
const std::vector<std::string> kEva = {"Eva", "eva", "Eva Ruiz", "<null>", "<null>", "GER"};

TEST_F(UserWindowTest, OpensOnTheListAndADoubleClickShowsTheUserWithoutItsPassword) {
  EXPECT_EQ(window_->windowTitle(), kCaption);
  EXPECT_EQ(window_->pcPaginas->currentWidget(), window_->tsBuscar);
  EXPECT_FALSE(window_->gbDatosGenerales->isEnabled());
  // Before a user is shown only adding is possible.
  ExpectActions(false, true, false, false);
  ASSERT_EQ(window_->dbgUsuarios->rowCount(), 2);
  EXPECT_EQ(window_->dbgUsuarios->Value(0, "USUARIO_"), "U1");
  EXPECT_EQ(window_->dbgUsuarios->Value(1, "NOMBRE_COMPLETO"), "Eva Ruiz");
  EXPECT_EQ(window_->dbgUsuarios->horizontalHeaderItem(1)->text(), "Código");

  // Row 0 is U1; the double-click loads it and switches to the data page.
  window_->ListDoubleClick(0);
  EXPECT_EQ(window_->pcPaginas->currentWidget(), window_->tsDatos);
  EXPECT_TRUE(window_->gbDatosGenerales->isEnabled());
  EXPECT_EQ(window_->edCodigo->text(), "U1");
  EXPECT_EQ(window_->edNombreCompleto->text(), "Juan Pérez");
  EXPECT_EQ(window_->edEmailCC->text(), "jefe@tienda.es");
  EXPECT_EQ(window_->edPerfil->text(), "VEN");
  EXPECT_EQ(window_->lbNombrePerfil->text(), "Ventas");
  EXPECT_TRUE(window_->edPassword->text().isEmpty()) << "the stored password is never shown";
  // Delete and cancel become available once a user is loaded; save stays off until something is
  // edited.
  ExpectActions(false, true, true, true);
  EXPECT_EQ(window_->dbgUsuarios->rowCount(), 0) << "the list closes with its page";

  window_->resize(820, 585);
  testing::ShowActive(*window_);
  testing::SaveScreenshot(*window_, "user-window");
}

TEST_F(UserWindowTest, EnterLeavesTheCodeFieldAndArrowsStayInIt) {
  // The window must be active for the hasFocus checks below to report the field's focus.
  testing::ShowActive(*window_);
  window_->edCodigo->setFocus();
  // Typed in lower case; after Enter the field shows "U2".
  testing::TypeKeys(window_->edCodigo, "u2");
  // Sends only a key press, no release, straight to the code field.
  auto press = [this](int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(window_->edCodigo, &down);
  };
  press(Qt::Key_Down);
  press(Qt::Key_Up);
  EXPECT_TRUE(window_->edCodigo->hasFocus());
  // The arrows left nothing loaded: the name field is still empty.
  EXPECT_EQ(window_->edNombre->text(), "");
  // Return leaves the field, which loads U2 and switches to the data page.
  press(Qt::Key_Return);
  EXPECT_FALSE(window_->edCodigo->hasFocus());
  EXPECT_EQ(window_->edCodigo->text(), "U2");
  EXPECT_EQ(window_->edNombre->text(), "Eva");
  EXPECT_EQ(window_->pcPaginas->currentWidget(), window_->tsDatos);
}

TEST_F(UserWindowTest, ACodeThatIsNotThereIsAddedOnlyWhenTheOperatorSaysYes) {
  struct Case {
    const char* name;
    QString shownFirst;  // the user on the window when the code is typed
    QMessageBox::StandardButton answer;
    std::vector<std::string> row;  // NOMBRE, LOGIN, NOMBRE_COMPLETO, EMAIL, EMAILCC, PERFIL_
  };
  // Declining writes nothing and clears the field; accepting on an empty window inserts a row with
  // empty fields and no profile; accepting while U1 is shown inserts a row that carries U1's form
  // data under the new code.
  const Case cases[] = {
      {"declined", "", QMessageBox::No, {}},
      {"on an empty window", "", QMessageBox::Yes, {"", "NUEVO", "", "", "", "<null>"}},
      {"while another user is shown: its data is the new row's",
       "U1",
       QMessageBox::Yes,
       {"Juan", "NUEVO", "Juan Pérez", "juan@tienda.es", "jefe@tienda.es", "VEN"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh window per case, so the user shown by the previous case does not carry over.
    window_ = std::make_unique<TFMantenUsuarios>(*data_);
    // Loading U1 into a fresh window has no edits to ask about, so the script below sees only the
    // add question.
    if (!c.shownFirst.isEmpty()) Leave(c.shownFirst);
    {
      // The script answers the one expected box with the case's answer and records every box shown
      // while it is in scope.
      ModalScript script({Answer(c.answer)});
      Leave("nuevo");
      ASSERT_EQ(script.Boxes().size(), 1u);
      EXPECT_EQ(script.Boxes()[0].text, "El usuario no existe. ¿Desea darlo de alta?\n\n");
      EXPECT_EQ(script.Boxes()[0].caption, kCaption);
    }
    EXPECT_EQ(Row("NUEVO"), c.row);
    if (c.row.empty()) {
      // A declined addition empties the code field.
      EXPECT_TRUE(window_->edCodigo->text().isEmpty());
      continue;
    }
    EXPECT_EQ(window_->edCodigo->text(), "NUEVO") << "typed in upper case";
    // A new user's first password is its own code, stored as a hash.
    EXPECT_TRUE(VerifyPassword("NUEVO", StoredPass("NUEVO"))) << "the code, stored hashed";
    EXPECT_TRUE(window_->edPassword->text().isEmpty());
    EXPECT_EQ(window_->pcPaginas->currentWidget(), window_->tsDatos);
    ExpectActions(false, true, false, false);  // not loaded until its first save
    // Deleting the row lets the next case find NUEVO missing again and be asked.
    Execute("DELETE FROM USUARIO WHERE USUARIO_ = 'NUEVO';\nCOMMIT;\n");
  }
}

TEST_F(UserWindowTest, SavingWritesTheFormAndKeepsThePasswordUnlessOneIsTyped) {
  struct Case {
    const char* name;
    QString typed;
    const char* works;
    const char* fails;
  };
  // works must verify against the stored hash after saving and fails must not.
  const Case cases[] = {
      {"empty field: unchanged", "", "Juan-1", "Nueva-3"},
      {"typed: replaced", "Nueva-3", "Nueva-3", "Juan-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Leave("U1");
    window_->edNombre->setText("Juanito");
    // An empty password field leaves the stored hash as it was; any typed text replaces it.
    window_->edPassword->setText(c.typed);
    // The edit turns save on and add off.
    ExpectActions(true, false, true, true);
    {
      // An empty script records any box the save shows; none is expected.
      ModalScript script;
      window_->acSave->trigger();
      EXPECT_TRUE(script.Boxes().empty());
    }
    std::vector<std::string> expected = kJuan;
    expected[0] = "Juanito";
    EXPECT_EQ(Row("U1"), expected);
    EXPECT_TRUE(VerifyPassword(c.works, StoredPass("U1")));
    EXPECT_FALSE(VerifyPassword(c.fails, StoredPass("U1")));
    EXPECT_TRUE(IsPasswordHash(StoredPass("U1")));
    EXPECT_EQ(window_->edCodigo->text(), "U1") << "the record stays shown";
    // After saving, save is off again until the next edit.
    ExpectActions(false, true, true, true);
    window_->acCancel->trigger();
  }
}

TEST_F(UserWindowTest, AUserWithoutAProfileIsRefusedAndStaysShown) {
  {
    // Yes adds SINP, which has no profile.
    ModalScript script({Answer(QMessageBox::Yes)});
    Leave("SINP");
  }
  window_->edNombre->setText("Sin perfil");
  // The refusal is recorded by this script.
  ModalScript script;
  window_->acSave->trigger();
  ASSERT_EQ(script.Boxes().size(), 1u);
  EXPECT_EQ(script.Boxes()[0].text, "Debe seleccionar un perfil");
  EXPECT_EQ(script.Boxes()[0].caption, "OvistoGUI");
  EXPECT_EQ(script.Boxes()[0].icon, QMessageBox::Information);
  EXPECT_EQ(window_->edCodigo->text(), "SINP");
  EXPECT_EQ(window_->edNombre->text(), "Sin perfil");
  EXPECT_TRUE(window_->acSave->isEnabled()) << "the edits are still unsaved";
  // The row exists from the addition, but its name is still empty: the refused save wrote nothing.
  EXPECT_EQ(Row("SINP")[0], "");
}

TEST_F(UserWindowTest, AnotherCodeOverUnsavedEditsAsksAndNeverMixesTwoUsers) {
  struct Case {
    const char* name;
    QMessageBox::StandardButton answer;
    const char* juanName;  // what U1's row holds afterwards
    QString shown;         // the code shown afterwards
  };
  // Yes writes U1's edits and then loads U2; No drops them and loads U2; Cancel keeps U1 shown
  // with its edits.
  const Case cases[] = {
      {"save the edits first", QMessageBox::Yes, "Cambiado", "U2"},
      {"discard them", QMessageBox::No, "Juan", "U2"},
      {"stay on the edited user", QMessageBox::Cancel, "Juan", "U1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window_ = std::make_unique<TFMantenUsuarios>(*data_);
    Leave("U1");
    window_->edNombre->setText("Cambiado");
    {
      ModalScript script({Answer(c.answer)});
      Leave("U2");
      ASSERT_EQ(script.Boxes().size(), 1u);
      EXPECT_EQ(script.Boxes()[0].text, kSaveQuestion);
      EXPECT_EQ(script.Boxes()[0].caption, kCaption);
    }
    EXPECT_EQ(Row("U1")[0], c.juanName);
    EXPECT_EQ(Row("U2"), kEva) << "the other user's row is never written";
    EXPECT_EQ(window_->edCodigo->text(), c.shown);
    // When U1 stays shown, its edited name stays in the field.
    EXPECT_EQ(window_->edNombre->text(), c.shown == "U2" ? "Eva" : "Cambiado");
    // Restores U1's name so the next case starts from kJuan's data.
    Execute("UPDATE USUARIO SET NOMBRE = 'Juan' WHERE USUARIO_ = 'U1';\nCOMMIT;\n");
  }

  // Saving while the code field holds another code writes the user shown, under its own code.
  window_ = std::make_unique<TFMantenUsuarios>(*data_);
  Leave("U1");
  window_->edNombre->setText("Cambiado");
  // The field is set without leaving it, so the window still holds U1, and the save writes U1.
  window_->edCodigo->setText("U2");
  window_->acSave->trigger();
  EXPECT_EQ(Row("U1")[0], "Cambiado");
  EXPECT_EQ(Row("U2"), kEva);
}

TEST_F(UserWindowTest, DeletingAsksFirstAndResetsTheWindow) {
  // No runs first, so U2 still exists for the Yes pass; both passes share one window.
  for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
    SCOPED_TRACE(answer == QMessageBox::Yes ? "Yes" : "No");
    Leave("U2");
    ModalScript script({Answer(answer)});
    window_->acDelete->trigger();
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].text, "¿Seguro que desea borrar el usuario U2 ?\n\n");
    EXPECT_EQ(script.Boxes()[0].caption, kCaption);
    // Only Yes removes the row, clears the code and disables the data group.
    EXPECT_EQ(Row("U2").empty(), answer == QMessageBox::Yes);
    EXPECT_EQ(window_->edCodigo->text().isEmpty(), answer == QMessageBox::Yes);
    EXPECT_EQ(window_->gbDatosGenerales->isEnabled(), answer == QMessageBox::No);
  }
  // Deleting U2 never touches U1.
  EXPECT_EQ(Row("U1"), kJuan);
}

TEST_F(UserWindowTest, ClosingWithUnsavedEditsOffersToSaveThem) {
  struct Case {
    const char* name;
    QMessageBox::StandardButton answer;
    const char* stored;
    bool closed;
  };
  const Case cases[] = {
      {"Yes saves", QMessageBox::Yes, "Cerrado", true},
      {"No drops the edits", QMessageBox::No, "Juan", true},
      {"Cancel stays", QMessageBox::Cancel, "Juan", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window_ = std::make_unique<TFMantenUsuarios>(*data_);
    // Shown, so whether the click closed it can be read from isVisible.
    testing::ShowActive(*window_);
    Leave("U1");
    window_->edNombre->setText("Cerrado");
    ModalScript script({Answer(c.answer)});
    // The button closes the window, asking first when there are unsaved edits.
    window_->bbCancelar->click();
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].text, kSaveQuestion);
    EXPECT_EQ(Row("U1")[0], c.stored);
    EXPECT_EQ(window_->isVisible(), !c.closed);
    // Restores U1's name for the next case.
    Execute("UPDATE USUARIO SET NOMBRE = 'Juan' WHERE USUARIO_ = 'U1';\nCOMMIT;\n");
  }
  // Without edits the window closes without a question.
  window_ = std::make_unique<TFMantenUsuarios>(*data_);
  testing::ShowActive(*window_);
  // An empty script that must stay empty: no question without edits.
  ModalScript script;
  window_->bbCancelar->click();
  EXPECT_FALSE(window_->isVisible());
  EXPECT_TRUE(script.Boxes().empty());
}

TEST_F(UserWindowTest, TheProfileIsChosenInTheSearchAndMarksTheUserModified) {
  Leave("U1");
  {
    // The search dialog is dismissed without a choice.
    ModalScript script({testing::Cancel()});
    window_->btPerfilClick();
  }
  EXPECT_EQ(window_->edPerfil->text(), "VEN");
  EXPECT_FALSE(window_->acSave->isEnabled()) << "a cancelled search changes nothing";

  // VEN comes first: choosing the profile the user already has still enables save.
  for (const QString code : {"VEN", "GER"}) {
    SCOPED_TRACE(code.toStdString());
    QString startedOn;
    // Runs on the search dialog when it opens: records the row it starts on, selects the case's
    // profile and accepts.
    ModalScript script({With<TFBuscarPerfil>([&](TFBuscarPerfil& search) {
      startedOn = search.dbgPerfiles->CurrentValue("PERFIL_");
      search.dbgPerfiles->setCurrentCell(search.dbgPerfiles->FindRow("PERFIL_", code), 0);
      search.bbAceptar->click();
    })});
    window_->btPerfilClick();
    // In the GER pass too, since the stored profile is still VEN when that search opens.
    EXPECT_EQ(startedOn, "VEN") << "the search starts on the user's profile";
    EXPECT_EQ(window_->edPerfil->text(), code);
    EXPECT_TRUE(window_->acSave->isEnabled()) << "set even for the same profile";
    window_->acSave->trigger();
    // Column 5 of kUserRow is PERFIL_.
    EXPECT_EQ(Row("U1")[5], code.toStdString());
  }
  // The label follows the last profile chosen.
  EXPECT_EQ(window_->lbNombrePerfil->text(), "Gerencia");
}

// A user made in this window logs on to the service over HTTPS with the password typed here; a
// password changed here replaces the old one at once.
TEST(UserLogOnTest, AUserMadeHereLogsOnToTheService) {
  ovisto::testing::DiscardingLog log;
  ovisto::testing::ServiceUnderTest service(5, 2, log);
  testing::TestFolders folders;
  // The data module opens the service's own system database, so users saved by the window are the
  // ones the service checks at log-on.
  const auto data = testing::DataModuleOn(folders, service.SystemDatabaseFolder());
  // Opens a new session for each call and sends LOGIN and the scrambled PASSWORD to LoginJSON; a
  // refused log-on still answers 200, and only the SESSIONID key in the body tells the two apart.
  auto logIn = [&](const std::string& login, const std::string& password) {
    ovisto::testing::ClientSession client(service.Port());
    const nlohmann::ordered_json request = {
        {"LOGIN", login},
        {"PASSWORD", ovisto::testing::Scramble(password, SessionMethodsSettings{}.scramble)}};
    const auto reply = client.Call("LoginJSON", {request.dump()});
    EXPECT_EQ(reply.status, 200u);
    return reply.body.find("\"SESSIONID\"") != std::string::npos;
  };

  TFMantenUsuarios window(*data);
  {
    ModalScript script({Answer(QMessageBox::Yes)});
    // Set and left directly instead of typed; the code is already upper case.
    window.edCodigo->setText("ANA");
    window.edCodigoExit();
  }
  window.edNombre->setText("Ana");
  window.edPassword->setText("Ana-77");
  // Saving without a profile is refused with a box, so one is set.
  window.edPerfil->setText("E2E");
  {
    ModalScript script;
    window.acSave->trigger();
    EXPECT_TRUE(script.Boxes().empty());
  }
  EXPECT_TRUE(logIn("ANA", "Ana-77"));
  // The first password, the code itself, no longer works once a typed one is saved.
  EXPECT_FALSE(logIn("ANA", "ANA")) << "the initial password was replaced";

  // Saved again with a new password; the next log-on must use it.
  window.edPassword->setText("Otra-88");
  window.acSave->trigger();
  EXPECT_TRUE(logIn("ANA", "Otra-88"));
}

}  // namespace
}  // namespace ovisto::console
