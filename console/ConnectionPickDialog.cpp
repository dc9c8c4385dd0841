#include "console/ConnectionPickDialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "console/DataModule.h"
#include "console/RecordGrid.h"
#include "console/WindowMessages.h"
#include "platform/fb/DbError.h"
#include "platform/fb/Statement.h"

namespace ovisto::console {

namespace {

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
  bbAceptar = new QPushButton("Aceptar", this);
  bbAceptar->setObjectName("bbAceptar");
  bbAceptar->setDefault(true);
  bbCancelar = new QPushButton("Cancelar", this);
  bbCancelar->setObjectName("bbCancelar");
  connect(bbAceptar, &QPushButton::clicked, this, &QDialog::accept);
  connect(bbCancelar, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(bbAceptar);
  buttons->addWidget(bbCancelar);
  auto* body = new QVBoxLayout;
  body->setContentsMargins(8, 0, 8, 0);
  body->addWidget(dbgConexiones, 1);
  body->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 8);
  layout->addWidget(MakeWindowHeader(QString::fromUtf8("Seleccionar Conexión"), this));
  layout->addLayout(body, 1);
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
  idConexion_ = 0;
  if (result == QDialog::Accepted) {
    bool number = false;
    const int id = dbgConexiones->CurrentValue("ID_CONEX_").toInt(&number);
    if (number) idConexion_ = id;
  }
  dbgConexiones->Empty();
  QDialog::done(result);
}

}  // namespace ovisto::console
