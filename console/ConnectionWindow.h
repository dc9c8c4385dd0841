#pragma once

// The connection editor ("Conexión a Base de Datos"): one published ERP connection, a row of
// CONEXION edited through a TConexionBD, with its id, name, server address, database file and
// active flag. A database file is taken only after the ERP administrator logged on to it
// (TOvistoData::LoginAlmacen), so a connection names only databases the operator could open.
// "Aceptar" saves (insert for a new connection, update otherwise) in a transaction of its own
// and closes; a failed save is shown and the dialog stays open. "Cancelar" writes nothing.
//
// The data module, and a connection passed in, must outlive the dialog. A modal dialog of the
// window thread.

#include <QDialog>
#include <memory>

class QCheckBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace ovisto {
class TConexionBD;
}

namespace ovisto::console {

class TOvistoData;

class TFConexion : public QDialog {
 public:
  // With a connection, the dialog edits it (update on save). Without one it makes a new one with
  // the lowest free id (insert on save); a database error of that lookup leaves the constructor.
  TFConexion(TOvistoData& dataModule, TConexionBD* conexion, QWidget* parent = nullptr);
  ~TFConexion() override;

  QLabel* lbID;
  QLineEdit* edDescripcion;
  QLineEdit* edIPServidor;
  QLineEdit* edBaseDatos;
  QToolButton* btBaseDatos;
  QCheckBox* cbActiva;
  QLabel* lbActiva;
  QPushButton* bbAceptar;
  QPushButton* bbCancelar;

  TConexionBD& Conexion() { return *conexion_; }
  bool IsNew() const { return nueva_; }

  // The file dialog of the database file, before it opens and after the operator chose `file`.
  void edBaseDatosBeforeDialog(QFileDialog& dialog);
  void edBaseDatosAfterDialog(const QString& file);
  // Follows the check box: "Activa" in green or "INACTIVA" in red.
  void cbActivaClick();
  // "Aceptar" is enabled while the name and the path are not empty.
  void acAceptarUpdate();
  // Saves when the dialog closes with OK; false keeps it open.
  bool FormCloseQuery(int result);

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FillControls();
  void ChooseDatabase();

  TOvistoData& data_;
  std::unique_ptr<TConexionBD> own_;
  TConexionBD* conexion_;
  bool nueva_;
};

}  // namespace ovisto::console
