// Profile maintenance on a system database made by the service's own code: adding and saving,
// a profile that users hold is not deleted, and the profile's connections, added through the
// picker and removed, each only after the ERP administrator's login.
#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "console/ConnectionPickDialog.h"
#include "console/ProfileWindow.h"
#include "tests/console/ModalScript.h"
#include "tests/console/SystemDbFixture.h"
#include "tests/support/LogReader.h"
#include "tests/support/TestDatabase.h"

namespace ovisto::console {
namespace {

using testing::AdminLogin;
using testing::Answer;
using testing::ModalScript;
using testing::With;

constexpr const char* kCaption = "Mantenimiento de Perfiles";

class ProfileWindowTest : public testing::SystemDbFixture {
 protected:
  ProfileWindowTest() {
    const std::string erp = ovisto::testing::SqlLiteral(erp_.Path());
    Execute(
        "INSERT INTO PERFIL VALUES ('VEN', 'Ventas');\n"
        "INSERT INTO PERFIL VALUES ('LIB', 'Libre');\n"
        "INSERT INTO USUARIO (USUARIO_, LOGIN, PASS, PERFIL_) VALUES ('U1', 'u1', 'x', "
        "'VEN');\n"
        "INSERT INTO CONEXION VALUES (1, 'Tienda', " +
        erp +
        ", '127.0.0.1', 'N');\n"
        "INSERT INTO CONEXION VALUES (2, 'Bar', " +
        erp +
        ", '127.0.0.1', 'S');\n"
        "INSERT INTO CONEXION VALUES (3, 'Hotel', " +
        erp +
        ", '0.0.0.0', 'S');\n"
        "INSERT INTO PERF_CONEX VALUES ('VEN', 2);\n"
        "INSERT INTO PERF_CONEX VALUES ('LIB', 3);\n"
        "COMMIT;\n");
    window_ = std::make_unique<TFMantenPerfiles>(*data_);
  }

  void Leave(const QString& code) {
    window_->edCodigo->setText(code);
    window_->edCodigoExit();
  }
  std::vector<std::string> Links(const std::string& profile) {
    return Column("SELECT ID_CONEX_ FROM PERF_CONEX WHERE PERFIL_ = " +
                  ovisto::testing::SqlLiteral(profile) + " ORDER BY ID_CONEX_");
  }
  std::vector<QString> Shown(const TRecordGrid& grid) {
    std::vector<QString> ids;
    for (int row = 0; row < grid.rowCount(); ++row) ids.push_back(grid.Value(row, "ID_CONEX_"));
    return ids;
  }
  // The picker's step: notes what it lists and takes the row of connection `id`.
  ModalScript::Step Pick(const QString& id, std::vector<QString>& listed) {
    return With<TFSeleccionarConexion>([this, id, &listed](TFSeleccionarConexion& picker) {
      listed = Shown(*picker.dbgConexiones);
      picker.dbgConexiones->setCurrentCell(picker.dbgConexiones->FindRow("ID_CONEX_", id), 0);
      picker.bbAceptar->click();
    });
  }

  std::unique_ptr<TFMantenPerfiles> window_;
};

TEST_F(ProfileWindowTest, ANewProfileTakesTheNameShownAndSavesItsOwnRow) {
  EXPECT_EQ(window_->windowTitle(), kCaption);
  EXPECT_EQ(window_->pcPaginas->currentWidget(), window_->tsBuscar);
  EXPECT_EQ(window_->dbgPerfiles->rowCount(), 2);

  Leave("VEN");
  EXPECT_EQ(window_->pcPaginas->currentWidget(), window_->tsBuscar) << "the page stays";
  EXPECT_EQ(window_->dbgPerfiles->rowCount(), 0) << "empty until its page shows again";
  EXPECT_EQ(window_->edNombre->text(), "Ventas");
  EXPECT_EQ(Shown(*window_->jvConexionesBD), (std::vector<QString>{"2"}));
  {
    ModalScript script({Answer(QMessageBox::Yes)});
    Leave("NUE");
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].text, "El perfil no existe. ¿Desea darlo de alta?\n\n");
  }
  EXPECT_EQ(Rows("SELECT NOMBRE FROM PERFIL WHERE PERFIL_ = 'NUE'"),
            (std::vector<std::vector<std::string>>{{"Ventas"}}));
  EXPECT_TRUE(Shown(*window_->jvConexionesBD).empty());
  window_->edNombre->setText("Nuevo perfil");
  window_->acSave->trigger();
  EXPECT_EQ(Column("SELECT NOMBRE FROM PERFIL ORDER BY PERFIL_"),
            (std::vector<std::string>{"Libre", "Nuevo perfil", "Ventas"}));

  window_->pcPaginas->setCurrentWidget(window_->tsBuscar);
  EXPECT_EQ(window_->dbgPerfiles->rowCount(), 3);
  window_->resize(820, 585);
  window_->ListDoubleClick(2);
  testing::ShowActive(*window_);
  testing::SaveScreenshot(*window_, "profile-window");
}

TEST_F(ProfileWindowTest, AProfileThatUsersHoldIsNotDeleted) {
  struct Case {
    QString code;
    bool deleted;
  };
  for (const Case& c : {Case{"VEN", false}, Case{"LIB", true}}) {
    SCOPED_TRACE(c.code.toStdString());
    Leave(c.code);
    ModalScript script({Answer(QMessageBox::Yes)});
    window_->acDelete->trigger();
    ASSERT_EQ(script.Boxes().size(), c.deleted ? 1u : 2u);
    EXPECT_EQ(script.Boxes()[0].text, "¿Seguro que desea borrar el perfil " + c.code + " ?\n\n");
    if (!c.deleted) {
      EXPECT_EQ(script.Boxes()[1].text,
                "Existen usuarios asociados a este perfil. No se puede eliminar.");
      EXPECT_EQ(script.Boxes()[1].caption, "OvistoGUI");
      EXPECT_EQ(script.Boxes()[1].icon, QMessageBox::Critical);
    }
    EXPECT_EQ(Column("SELECT COUNT(*) FROM PERFIL WHERE PERFIL_ = " +
                     ovisto::testing::SqlLiteral(c.code.toStdString()))[0],
              c.deleted ? "0" : "1");
    EXPECT_EQ(window_->edCodigo->text(), c.deleted ? "" : c.code) << "shown until deleted";
  }
  EXPECT_TRUE(Links("LIB").empty()) << "its links went with it";
  EXPECT_EQ(Links("VEN"), (std::vector<std::string>{"2"}));
}

TEST_F(ProfileWindowTest, ConnectionsAreLinkedAndUnlinkedOnlyAfterTheAdministratorsLogin) {
  Leave("VEN");
  std::vector<QString> listed;
  {
    // The login cancelled: nothing added.
    ModalScript script({Pick("3", listed), testing::Cancel(), Answer(QMessageBox::Ok)});
    window_->acAnadirConexion->trigger();
    EXPECT_EQ(listed, (std::vector<QString>{"1", "3"}))
        << "not linked yet, in id order, the inactive one included";
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].text,
              "Error añadiendo la conexión seleccionada: \r\nÚnicamete se permite el acceso al "
              "Administrador");
    EXPECT_EQ(script.Boxes()[0].caption, "Error");
  }
  EXPECT_EQ(Links("VEN"), (std::vector<std::string>{"2"}));
  {
    ModalScript script({Pick("3", listed), AdminLogin(testing::kErpAdminPassword)});
    window_->acAnadirConexion->trigger();
    EXPECT_TRUE(script.Boxes().empty());
  }
  EXPECT_EQ(Links("VEN"), (std::vector<std::string>{"2", "3"}));
  EXPECT_EQ(Shown(*window_->jvConexionesBD), (std::vector<QString>{"2", "3"}));
  {
    ModalScript script({Pick("1", listed), AdminLogin(testing::kErpAdminPassword)});
    window_->acAnadirConexion->trigger();
    EXPECT_EQ(listed, (std::vector<QString>{"1"}));
  }
  {
    ModalScript script({With<TFSeleccionarConexion>(
        [](TFSeleccionarConexion& picker) { picker.bbAceptar->click(); })});
    window_->acAnadirConexion->trigger();
    ASSERT_EQ(script.Boxes().size(), 1u) << "the picker's list was empty";
    EXPECT_EQ(script.Boxes()[0].text, "Debe seleccionar una conexión para añadir");
  }

  // Removing needs exactly one selected row.
  TRecordGrid& grid = *window_->jvConexionesBD;
  for (const int selected : {0, 2}) {
    SCOPED_TRACE(selected);
    grid.clearSelection();
    for (int row = 0; row < selected; ++row)
      grid.selectionModel()->select(grid.model()->index(row, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ModalScript script;
    window_->acEliminarConexion->trigger();
    EXPECT_TRUE(script.Boxes().empty());
  }
  for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
    SCOPED_TRACE(answer == QMessageBox::Yes ? "Yes" : "No");
    grid.clearSelection();
    grid.selectRow(grid.FindRow("ID_CONEX_", "3"));
    ModalScript script({Answer(answer), AdminLogin(testing::kErpAdminPassword)});
    window_->acEliminarConexion->trigger();
    ASSERT_GE(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].text, "¿Desea eliminar esta conexión para este perfil?");
    EXPECT_EQ(script.Boxes()[0].caption, "Eliminar conexión");
  }
  EXPECT_EQ(Links("VEN"), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(Links("LIB"), (std::vector<std::string>{"3"}));
}

TEST_F(ProfileWindowTest, APickerThatCannotReadItsListLogsIt) {
  TFSeleccionarConexion picker(*data_);
  picker.SetPerfil("VEN");
  picker.show();
  EXPECT_EQ(picker.windowTitle(), "Seleccionar Conexión");
  EXPECT_EQ(Shown(*picker.dbgConexiones), (std::vector<QString>{"1", "3"}));
  testing::SaveScreenshot(picker, "connection-picker");
  picker.bbCancelar->click();
  EXPECT_EQ(picker.IdConexion(), 0);

  data_->BDOvistoSIS() = fb::Database();
  picker.show();
  EXPECT_EQ(picker.dbgConexiones->rowCount(), 0);
  const auto records = ovisto::testing::ReadLogRecords(data_->LogFilePath());
  ASSERT_FALSE(records.empty());
  EXPECT_TRUE(records.back().starts_with("0|Sistema|TFSeleccionarConexion::MostrarConexiones|"))
      << records.back();
}

}  // namespace
}  // namespace ovisto::console
