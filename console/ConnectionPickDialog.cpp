/*
 * Lets the operator pick one connection to add to a profile. Each showing fills the grid with the
 * connections the profile lacks, and closing reads the chosen id and empties the grid again.
 */
#include "console/ConnectionPickDialog.h"

#include <QVBoxLayout>

#include "console/DataModule.h"
#include "console/RecordGrid.h"
#include "console/WindowParts.h"
#include "platform/fb/DbError.h"
#include "platform/fb/Statement.h"

namespace ovisto::console {

namespace {

// The :PERFIL_ parameter is bound to perfil_ when the grid is filled, so SetPerfil must be called
// before the dialog is shown.
constexpr const char* kNotLinked =
    "SELECT * FROM CONEXION C \n"
    "WHERE ID_CONEX_ NOT IN \n"
    "\t(SELECT ID_CONEX_ FROM PERF_CONEX WHERE PERFIL_= :PERFIL_) \n"
    "ORDER BY C.ID_CONEX_ ASC";

}  // namespace

TFSeleccionarConexion::TFSeleccionarConexion(TOvistoData& dataModule, QWidget* parent)
    : QDialog(parent), data_(dataModule) {
  setObjectName("FSeleccionarConexion");
  setWindowTitle(QString::fromUtf8("Seleccionar Conexión"));
  resize(640, 400);

  dbgConexiones = new TRecordGrid({{"ID_CONEX_", "ID", 40},
                                   {"DESCRIPCION", "Descripcion", 160},
                                   {"IP", "IP", 100},
                                   {"BD_PATH", "Ruta", 300}},
                                  this);
  dbgConexiones->setObjectName("dbgConexiones");
  QVBoxLayout* body = LayOutUnderHeader(this, QString::fromUtf8("Seleccionar Conexión"));
  body->addWidget(dbgConexiones, 1);
  body->addLayout(AcceptCancelRow(this, bbAceptar, bbCancelar));
}

void TFSeleccionarConexion::MostrarConexiones() {
  try {
    dbgConexiones->Fill(data_.BDOvistoSIS(), kNotLinked,
                        [this](fb::Statement& query) { query.SetText("PERFIL_", perfil_); });
  } catch (const std::exception& error) {
    data_.WriteLog(LogLevel::Error, kLogSystem, "TFSeleccionarConexion::MostrarConexiones",
                   fb::MessageOf(error));
  }
}

void TFSeleccionarConexion::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  MostrarConexiones();
}

void TFSeleccionarConexion::done(int result) {
  // The id is reset first, so a cancel, an empty grid or a non-numeric cell all leave 0.
  idConexion_ = 0;
  if (result == QDialog::Accepted) {
    bool number = false;
    const int id = dbgConexiones->CurrentValue("ID_CONEX_").toInt(&number);
    if (number) idConexion_ = id;
  }
  // The grid is emptied on every close; the next showing refills it for whatever profile is set
  // then.
  dbgConexiones->Empty();
  QDialog::done(result);
}

}  // namespace ovisto::console
