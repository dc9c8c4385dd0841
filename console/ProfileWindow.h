#pragma once

// Profile maintenance ("Mantenimiento de Perfiles"): the profiles (rows of PERFIL through a
// TPerfil) and, for the profile shown, the ERP connections its users may select (rows of
// PERF_CONEX). The window pattern is TMaintenanceWindow's; a profile that users hold is not
// deleted. A connection is added through TFSeleccionarConexion and added or removed only after
// the ERP administrator logged on to its database (TOvistoData::LoginAlmacen); each link is
// written at once in a transaction of its own, apart from "Guardar".
//
// The data module must outlive the window. A modal window of the window thread.

#include "console/MaintenanceWindow.h"

class QLabel;

namespace ovisto {
class TPerfil;
}

namespace ovisto::console {

class TFMantenPerfiles : public TMaintenanceWindow {
 public:
  explicit TFMantenPerfiles(TOvistoData& dataModule, QWidget* parent = nullptr);
  ~TFMantenPerfiles() override;

  QLineEdit* edNombre;
  TRecordGrid* jvConexionesBD;
  QToolBar* tbConexiones;
  QAction* acAnadirConexion;  // "Añadir"
  QAction* acEliminarConexion;
  TRecordGrid* dbgPerfiles;

  void acAnadirConexionExecute();
  void acEliminarConexionExecute();
  // Lists the connections of the profile shown.
  void MostrarConexionesPerfil();

  const TPerfil& Perfil() const { return *perfil_; }

 protected:
  std::string RecordCode() const override;
  void SetRecordCode(const std::string& code) override;
  void FillControls() override;
  void EmptyControls() override;
  void TakeFormIntoRecord() override;
  QWidget* FirstDataControl() override;
  void PrepareInsert(const std::string&) override {}
  bool FoundGoesToData() const override { return false; }
  bool LookupEmptiesList() const override { return true; }
  void DeleteConfirmed() override;

 private:
  // Loads connection `id`, logs the ERP administrator on to its database and runs `sql` on
  // PERF_CONEX for it and the profile. Failures are shown with `failure` before the message.
  void ChangeLink(std::int32_t id, const char* sql, const QString& failure);

  TPerfil* perfil_;  // the record, owned by the base
};

}  // namespace ovisto::console
