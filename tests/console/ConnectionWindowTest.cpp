// The connection editor on a system database made by the service's own code: the id of a new
// connection, the active flag's label, a database file taken only after the administrator's
// login, saving (new and existing) and a failed save that keeps the dialog open.
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include <gtest/gtest.h>

#include "console/ConnectionWindow.h"
#include "console/SystemDbWork.h"
#include "shared/business/DatabaseConnection.h"
#include "tests/console/ModalScript.h"
#include "tests/console/SystemDbFixture.h"
#include "tests/support/TestDatabase.h"

namespace ovisto::console {
namespace {

using testing::AdminLogin;
using testing::Answer;
using testing::ModalScript;

using Table = std::vector<std::vector<std::string>>;

// The start of every login-failure box. The reason follows after CR LF, as the cancelled-login
// case shows.
constexpr const char* kLoginFailure = "Error haciendo login en la base de datos seleccionada: \r\n";

// Inherits data_, erp_, Rows and Execute from SystemDbFixture, and adds a folder of its own for
// ERP databases made inside a test.
class ConnectionWindowTest : public testing::SystemDbFixture {
 protected:
  // Ordered by id so that comparing with a Table does not depend on the order the database returns
  // rows in.
  Table Connections() {
    return Rows("SELECT ID_CONEX_, DESCRIPCION, BD_PATH, IP, ACTIVA FROM CONEXION ORDER BY 1");
  }
  // An ERP database named `name` whose administrator's password is "Abc-9"; its file's path.
  std::string MakeErp(const std::string& name) {
    // USR holds the administrator row that the login checks. 'Abc-9' is the password the
    // AdminLogin steps below type.
    ovisto::testing::CreateTestDatabase(
        erpFolder_, name,
        "CREATE TABLE USR (LOGIN VARCHAR(20), PASS VARCHAR(20));\nCOMMIT;\n"
        "INSERT INTO USR VALUES ('admin', 'Abc-9');\nCOMMIT;\n");
    return erpFolder_.File(name);
  }

  ovisto::testing::TempDbFolder erpFolder_;
};

// Each case replaces every CONEXION row, and a new dialog then shows the smallest free positive
// id: {} gives 1, {1, 2, 4} gives 3, {1, 2} gives 3, and {2, 3} gives 1.
TEST_F(ConnectionWindowTest, ANewConnectionTakesTheLowestFreeId) {
  struct Case {
    const char* name;
    std::vector<int> ids;
    QString expected;
  };
  const Case cases[] = {
      {"empty table", {}, "1"},
      {"a gap", {1, 2, 4}, "3"},
      {"no gap", {1, 2}, "3"},
      {"the first is free", {2, 3}, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string script = "DELETE FROM CONEXION;\n";
    for (const int id : c.ids)
      script += "INSERT INTO CONEXION VALUES (" + std::to_string(id) +
                ", 'C', 'x.fdb', '127.0.0.1', 'S');\n";
    Execute(script + "COMMIT;\n");
    TFConexion dialog(*data_, nullptr);
    EXPECT_EQ(dialog.lbID->text(), c.expected);
    EXPECT_TRUE(dialog.IsNew());
  }
}

// Unchecking Activa turns the label to a red "INACTIVA", and the row is saved with 'N'. Aceptar
// stays disabled until a database file has been taken.
TEST_F(ConnectionWindowTest, ANewConnectionIsSavedInactiveWithoutQuotesInItsPath) {
  TFConexion dialog(*data_, nullptr);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Conexión a Base de Datos");
  EXPECT_EQ(dialog.edIPServidor->text(), "127.0.0.1");
  EXPECT_TRUE(dialog.cbActiva->isChecked());
  EXPECT_EQ(dialog.lbActiva->text(), "Activa");
  EXPECT_EQ(dialog.lbActiva->palette().color(QPalette::WindowText), QColor(Qt::darkGreen));
  EXPECT_FALSE(dialog.bbAceptar->isEnabled());

  dialog.cbActiva->click();
  EXPECT_EQ(dialog.lbActiva->text(), "INACTIVA");
  EXPECT_EQ(dialog.lbActiva->palette().color(QPalette::WindowText), QColor(Qt::red));
  {
    // The script logs the administrator in on the login dialog that taking the file opens. No box
    // means the file was accepted, and its base name "erp" fills the empty description.
    ModalScript script({AdminLogin(testing::kErpAdminPassword)});
    dialog.edBaseDatosAfterDialog(QString::fromStdString(erp_.Path()));
    EXPECT_TRUE(script.Boxes().empty());
  }
  EXPECT_EQ(dialog.edDescripcion->text(), "erp");
  EXPECT_EQ(dialog.edBaseDatos->text().toStdString(), erp_.Path());
  EXPECT_TRUE(dialog.bbAceptar->isEnabled());
  testing::SaveScreenshot(dialog, "connection-window");

  // Quoting the path checks that saving strips the quotes: the row holds erp_.Path() without them.
  dialog.edBaseDatos->setText("\"" + dialog.edBaseDatos->text() + "\"");
  dialog.bbAceptar->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(Connections(), (Table{{"1", "erp", erp_.Path(), "127.0.0.1", "N"}}));
}

// The description is filled from the file name before the login dialog shows and emptied again if
// the login fails. A typed description is left alone. A file named only ".fdb" gives no name, so a
// box asks for one, yet the login still follows.
TEST_F(ConnectionWindowTest, AFileIsTakenOnlyAfterTheAdministratorLoggedOnToIt) {
  const std::string empresa = MakeErp("EMPRESA.FDB");
  const std::string nameless = MakeErp(".fdb");
  struct Case {
    const char* label;
    std::string file;
    QString typedName;
    ModalScript::Step login;
    QString nameAtLogin;  // the name edit while the login dialog shows
    QString nameAfter;
    bool taken;
    std::vector<QString> boxes;
  };
  const Case cases[] = {
      {"the name comes from the file",
       empresa,
       "",
       AdminLogin("Abc-9"),
       "EMPRESA",
       "EMPRESA",
       true,
       {}},
      {"a typed name stays",
       empresa,
       "Mi tienda",
       AdminLogin("Abc-9"),
       "Mi tienda",
       "Mi tienda",
       true,
       {}},
      {"login cancelled",
       empresa,
       "",
       testing::Cancel(),
       "EMPRESA",
       "",
       false,
       {QString(kLoginFailure) + "Únicamete se permite el acceso al Administrador"}},
      {"a file that is only an extension still needs the login",
       nameless,
       "",
       AdminLogin("Abc-9"),
       "",
       "",
       true,
       {"Debe añadir una descripción para esta conexión"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TFConexion dialog(*data_, nullptr);
    dialog.edDescripcion->setText(c.typedName);
    QString nameAtLogin = "<no login>";
    const ModalScript::Step login = c.login;
    std::vector<ModalScript::Step> steps;
    // The order of the modal windows differs by case. A refused login shows the login dialog first
    // and its error box after it. A taken file with a box shows that box before the login.
    if (!c.boxes.empty() && !c.taken) {
      // Captures by reference so the step can read the description at the moment the login dialog
      // is up, then hand that dialog to the case's login step.
      steps = {[&](QWidget* window) {
                 nameAtLogin = dialog.edDescripcion->text();
                 login(window);
               },
               Answer(QMessageBox::Ok)};
    } else {
      if (!c.boxes.empty()) steps.push_back(Answer(QMessageBox::Ok));
      steps.push_back([&](QWidget* window) {
        nameAtLogin = dialog.edDescripcion->text();
        login(window);
      });
    }
    ModalScript script(steps);
    dialog.edBaseDatosAfterDialog(QString::fromStdString(c.file));
    // No steps left means every scripted modal window appeared.
    EXPECT_EQ(script.Pending(), 0);
    std::vector<QString> boxes;
    for (const auto& box : script.Boxes()) boxes.push_back(box.text);
    EXPECT_EQ(boxes, c.boxes);
    EXPECT_EQ(nameAtLogin, c.nameAtLogin);
    EXPECT_EQ(dialog.edDescripcion->text(), c.nameAfter);
    // The path edit holds the file only when it was taken; otherwise it stays empty.
    EXPECT_EQ(dialog.edBaseDatos->text().toStdString(), c.taken ? c.file : "");
  }

  // A database that cannot be opened is refused before any login.
  TFConexion dialog(*data_, nullptr);
  // FALTA.FDB does not exist, so opening it fails. The only modal window is the error box, and no
  // login step is scripted.
  ModalScript script({Answer(QMessageBox::Ok)});
  dialog.edBaseDatosAfterDialog(QString::fromStdString(erpFolder_.File("FALTA.FDB")));
  ASSERT_EQ(script.Boxes().size(), 1u);
  EXPECT_TRUE(script.Boxes()[0].text.startsWith(kLoginFailure))
      << script.Boxes()[0].text.toStdString();
  EXPECT_EQ(script.Boxes()[0].caption, "Error");
  EXPECT_TRUE(dialog.edBaseDatos->text().isEmpty());
}

TEST_F(ConnectionWindowTest, TheFileDialogStartsInTheDataFolderOrOnTheFileChosen) {
  // Created so that the folder the file dialog should start in exists on disk.
  std::filesystem::create_directories(data_->DataRoot() / "data");
  TFConexion dialog(*data_, nullptr);
  QFileDialog first;
  dialog.edBaseDatosBeforeDialog(first);
  EXPECT_EQ(first.windowTitle(), "Elige base de datos");
  EXPECT_EQ(first.defaultSuffix(), "fdb");
  EXPECT_EQ(first.fileMode(), QFileDialog::ExistingFile);
  EXPECT_EQ(first.directory().absolutePath().toStdString(), (data_->DataRoot() / "data").string());

  // Once the edit holds a path, the next file dialog opens with that file selected.
  dialog.edBaseDatos->setText(QString::fromStdString(erp_.Path()));
  QFileDialog second;
  dialog.edBaseDatosBeforeDialog(second);
  EXPECT_EQ(second.selectedFiles().value(0).toStdString(), erp_.Path());
}

// Cancelar runs first and must leave the loaded 'Tienda' in place. Aceptar then saves "Tienda
// centro". In the reverse order, the Cancelar pass would load the already changed description.
TEST_F(ConnectionWindowTest, AnExistingConnectionIsUpdatedOnAceptarOnly) {
  Execute("INSERT INTO CONEXION VALUES (7, 'Tienda', 'c:\\erp.fdb', '10.0.0.5', 'N');\nCOMMIT;\n");
  for (const bool accept : {false, true}) {
    SCOPED_TRACE(accept ? "Aceptar" : "Cancelar");
    TConexionBD conexion;
    conexion.SetIdConexion(7);
    // The record is loaded in a read transaction before the dialog opens, so the dialog edits an
    // existing connection rather than a new one.
    ReadInTransaction(data_->BDOvistoSIS(), [&](fb::Transaction& t) { conexion.Load(t); });
    TFConexion dialog(*data_, &conexion);
    dialog.show();
    EXPECT_FALSE(dialog.IsNew());
    EXPECT_EQ(dialog.lbID->text(), "7");
    EXPECT_EQ(dialog.edIPServidor->text(), "10.0.0.5");
    EXPECT_EQ(dialog.lbActiva->text(), "INACTIVA");
    dialog.edDescripcion->setText("Tienda centro");
    (accept ? dialog.bbAceptar : dialog.bbCancelar)->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Connections(),
              (Table{{"7", accept ? "Tienda centro" : "Tienda", "c:\\erp.fdb", "10.0.0.5", "N"}}));
  }
}

// The dialog takes id 1 while the table is empty, then another row takes id 1. The save breaks the
// primary key, whose name PK_CONN appears in the error. After the table is emptied, a second
// Aceptar saves under the same id.
TEST_F(ConnectionWindowTest, AFailedSaveIsShownAndTheDialogStaysForAnotherTry) {
  TFConexion dialog(*data_, nullptr);
  dialog.show();
  dialog.edDescripcion->setText("Tienda");
  dialog.edBaseDatos->setText("/datos/erp.fdb");
  Execute("INSERT INTO CONEXION VALUES (1, 'Otra', 'otra.fdb', '127.0.0.1', 'S');\nCOMMIT;\n");
  {
    ModalScript script({Answer(QMessageBox::Ok)});
    dialog.bbAceptar->click();
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].caption, "Error");
    EXPECT_NE(script.Boxes()[0].text.indexOf("PK_CONN"), -1)
        << script.Boxes()[0].text.toStdString();
  }
  EXPECT_TRUE(dialog.isVisible());
  Execute("DELETE FROM CONEXION;\nCOMMIT;\n");
  dialog.bbAceptar->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(Connections(), (Table{{"1", "Tienda", "/datos/erp.fdb", "127.0.0.1", "S"}}));
}

}  // namespace
}  // namespace ovisto::console
