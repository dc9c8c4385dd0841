/*
 * Specializes the maintenance window for profiles: a name field plus a grid of the connections
 * linked to the profile through PERF_CONEX. The base drives lookup, fill and save through the
 * overrides here, which map the form to the TPerfil record it owns. Adding or removing a link
 * loads the connection, logs on to its database with LoginAlmacen, writes that single PERF_CONEX
 * row in a transaction of its own and refreshes the grid. Deletion is refused, inside its
 * transaction, while any user still holds the profile.
 */
#include "console/ProfileWindow.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>
#include <stdexcept>

#include "console/ConnectionPickDialog.h"
#include "console/DataModule.h"
#include "console/SystemDbWork.h"
#include "console/WindowParts.h"
#include "platform/fb/DbError.h"
#include "platform/fb/Statement.h"
#include "shared/business/DatabaseConnection.h"
#include "shared/business/Profile.h"

namespace ovisto::console {

namespace {

// The WHERE tests the joined PERF_CONEX column, so only connections linked to the profile are
// listed, in id order.
constexpr const char* kProfileConnections =
    "SELECT * \n"
    "FROM CONEXION C \n"
    "LEFT JOIN PERF_CONEX PC ON PC.ID_CONEX_=C.ID_CONEX_\n"
    "WHERE PC.PERFIL_=:PERFIL_ \n"
    "ORDER BY C.ID_CONEX_ ASC ";
// Used only to see whether any user holds the profile; one fetched row is enough.
constexpr const char* kUsersOfProfile = "SELECT * FROM USUARIO WHERE PERFIL_ = :PERFIL_ ";
constexpr const char* kAddLink =
    "INSERT INTO PERF_CONEX (ID_CONEX_, PERFIL_) VALUES (:ID_CONEX_, :PERFIL_)";
constexpr const char* kRemoveLink =
    "DELETE FROM PERF_CONEX WHERE ID_CONEX_ = :ID_CONEX_ AND PERFIL_ = :PERFIL_";

// The captions, messages and list settings the base window uses; keyField names the column that
// holds the record code.
TMaintenanceWindow::Texts ProfileTexts() {
  TMaintenanceWindow::Texts texts;
  texts.caption = "Mantenimiento de Perfiles";
  texts.subject = "Perfiles";
  texts.notFound = QString::fromUtf8("El perfil no existe. ¿Desea darlo de alta?\n\n");
  texts.emptyCodeOnAdd = QString::fromUtf8("Debe seleccionar un código para el perfil");
  texts.alreadyExists = "El perfil ya existe";
  texts.deleteQuestionStart = QString::fromUtf8("¿Seguro que desea borrar el perfil ");
  texts.listQuery = "SELECT * FROM PERFIL\nORDER BY PERFIL_";
  texts.keyField = "PERFIL_";
  texts.listColumns = {{"PERFIL_", QString::fromUtf8("Código"), 80}, {"NOMBRE", "Nombre", 300}};
  return texts;
}

}  // namespace

TFMantenPerfiles::TFMantenPerfiles(TOvistoData& dataModule, QWidget* parent)
    : TMaintenanceWindow(dataModule, std::make_unique<TPerfil>(), ProfileTexts(), parent) {
  // The base owns the TPerfil passed above, so this cast points at that same object for the
  // window's life.
  perfil_ = static_cast<TPerfil*>(&Record());
  setObjectName("FMantenPerfiles");
  setMinimumSize(820, 585);
  dbgPerfiles = ListGrid();
  dbgPerfiles->setObjectName("dbgPerfiles");

  QWidget* box = gbDatosGenerales;
  edNombre = new QLineEdit(box);
  edNombre->setObjectName("edNombre");
  // As long as the column: a shorter limit would cut stored names when they are shown.
  edNombre->setMaxLength(40);
  auto* accessLabel = new QLabel("Bases de datos con acceso:", box);
  jvConexionesBD = new TRecordGrid({{"ID_CONEX_", "ID", 40},
                                    {"DESCRIPCION", "Nombre", 160},
                                    {"IP", "IP", 100},
                                    {"BD_PATH", "Base de Datos", 300},
                                    {"ACTIVA", "Activa", 50}},
                                   box);
  jvConexionesBD->setObjectName("jvConexionesBD");
  // Several rows can be selected, but removal acts only when exactly one is.
  jvConexionesBD->setSelectionMode(QAbstractItemView::ExtendedSelection);
  tbConexiones = new QToolBar(box);
  tbConexiones->setToolButtonStyle(Qt::ToolButtonTextOnly);
  acAnadirConexion = tbConexiones->addAction(QString::fromUtf8("Añadir"));
  acAnadirConexion->setObjectName(QString::fromUtf8("acAñadirConexion"));
  acEliminarConexion = tbConexiones->addAction("Eliminar");
  acEliminarConexion->setObjectName("acEliminarConexion");
  connect(acAnadirConexion, &QAction::triggered, this, [this] { acAnadirConexionExecute(); });
  connect(acEliminarConexion, &QAction::triggered, this, [this] { acEliminarConexionExecute(); });

  auto* form = new QFormLayout;
  form->addRow("Nombre :", edNombre);
  auto* layout = new QVBoxLayout(box);
  layout->addLayout(form);
  layout->addWidget(accessLabel);
  layout->addWidget(tbConexiones);
  layout->addWidget(jvConexionesBD, 1);

  // Any edit of the name marks the record modified.
  connect(edNombre, &QLineEdit::textChanged, this, [this] { MarkModified(); });
  // Runs last, once every control exists.
  Start();
}

TFMantenPerfiles::~TFMantenPerfiles() = default;

std::string TFMantenPerfiles::RecordCode() const {
  return perfil_->GetCodigo();
}

void TFMantenPerfiles::SetRecordCode(const std::string& code) {
  perfil_->SetCodigo(code);
}

QWidget* TFMantenPerfiles::FirstDataControl() {
  return edNombre;
}

void TFMantenPerfiles::FillControls() {
  edNombre->setText(QString::fromStdString(perfil_->GetNombre()));
  // The connection list follows each fill, so it always belongs to the profile just loaded.
  MostrarConexionesPerfil();
}

void TFMantenPerfiles::EmptyControls() {
  edNombre->clear();
  jvConexionesBD->Empty();
  // Disabled while no profile is shown; MostrarConexionesPerfil enables it again.
  jvConexionesBD->setEnabled(false);
}

void TFMantenPerfiles::TakeFormIntoRecord() {
  perfil_->SetNombre(edNombre->text().toStdString());
}

void TFMantenPerfiles::MostrarConexionesPerfil() {
  jvConexionesBD->setEnabled(true);
  try {
    // Binds the current profile's code; a query failure is shown as a critical message.
    jvConexionesBD->Fill(Data().BDOvistoSIS(), kProfileConnections, [this](fb::Statement& query) {
      query.SetText("PERFIL_", perfil_->GetCodigo());
    });
  } catch (const std::exception& error) {
    ShowMessage(this, ApplicationTitle(), QString::fromStdString(fb::MessageOf(error)),
                QMessageBox::Critical);
  }
}

void TFMantenPerfiles::DeleteConfirmed() {
  try {
    WriteInTransaction(Data().BDOvistoSIS(), [this](fb::Transaction& t) {
      // The user check and the delete share one transaction.
      bool held = false;
      {
        // Scoped so that the statement is closed before Delete uses the same transaction.
        fb::Statement users(t, kUsersOfProfile);
        users.SetText("PERFIL_", perfil_->GetCodigo());
        users.Execute();
        held = users.Fetch();
      }
      // Throwing leaves the work before Delete is reached; the catch below shows this text.
      if (held)
        throw std::runtime_error("Existen usuarios asociados a este perfil. No se puede eliminar.");
      perfil_->Delete(t);
    });
  } catch (const std::exception& error) {
    ShowMessage(this, ApplicationTitle(), QString::fromStdString(fb::MessageOf(error)),
                QMessageBox::Critical);
    return;
  }
  // The form is reset only after a successful delete.
  Reset();
}

void TFMantenPerfiles::ChangeLink(std::int32_t id, const char* sql, const QString& failure) {
  TConexionBD conexion;
  conexion.SetIdConexion(id);
  try {
    std::int32_t found = 0;
    ReadInTransaction(Data().BDOvistoSIS(), [&](fb::Transaction& t) { found = conexion.Load(t); });
    // Load returning 0 means no connection with that id; nothing is written.
    if (found == 0) {
      ShowMessage(
          this, "Error",
          QString::fromUtf8("No se han podido recuperar los datos de la conexión seleccionada."),
          QMessageBox::Warning);
      return;
    }
    // The logon comes before the write, so a logon that throws leaves no link row written.
    Data().LoginAlmacen(conexion.GetIP(), conexion.GetBDPath(), this);
    // A transaction of its own, so the link stays whatever happens to the profile's later save.
    WriteInTransaction(Data().BDOvistoSIS(), [&](fb::Transaction& t) {
      fb::Statement link(t, sql);
      link.SetInt32("ID_CONEX_", id);
      link.SetText("PERFIL_", perfil_->GetCodigo());
      link.Execute();
    });
  } catch (const std::exception& error) {
    // Failures of the load, the logon or the write all end here, after the caller's prefix.
    ShowMessage(this, "Error", failure + QString::fromStdString(fb::MessageOf(error)),
                QMessageBox::Warning);
  }
}

void TFMantenPerfiles::acAnadirConexionExecute() {
  std::int32_t id = 0;
  {
    // Scoped so that the picker is gone before the logon and the write.
    TFSeleccionarConexion picker(Data(), this);
    picker.SetIdConexion(0);
    picker.SetPerfil(perfil_->GetCodigo());
    // Cancel returns without refreshing the list.
    if (picker.exec() != QDialog::Accepted) return;
    id = picker.IdConexion();
  }
  // OK with no connection chosen leaves the id at 0.
  if (id == 0) {
    ShowMessage(this, ApplicationTitle(),
                QString::fromUtf8("Debe seleccionar una conexión para añadir"),
                QMessageBox::Critical);
  } else {
    ChangeLink(id, kAddLink, QString::fromUtf8("Error añadiendo la conexión seleccionada: \r\n"));
  }
  // Refreshed after an add, a failed add or the message alike.
  MostrarConexionesPerfil();
}

void TFMantenPerfiles::acEliminarConexionExecute() {
  const QModelIndexList selected = jvConexionesBD->selectionModel()->selectedRows();
  // With no row or several rows selected nothing happens.
  if (selected.size() != 1) return;
  const std::int32_t id = jvConexionesBD->Value(selected.front().row(), "ID_CONEX_").toInt();
  // No is the default, so Enter alone does not remove the link.
  if (Ask(this, QString::fromUtf8("Eliminar conexión"),
          QString::fromUtf8("¿Desea eliminar esta conexión para este perfil?"),
          QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
    return;
  ChangeLink(id, kRemoveLink, QString::fromUtf8("Error eliminando la conexión seleccionada: \r\n"));
  MostrarConexionesPerfil();
}

}  // namespace ovisto::console
