#pragma once

// The connection picker of the profile window ("Seleccionar Conexión"): every published
// connection that the profile does not have yet, active or not, in id order. The caller sets the
// profile code (and the chosen id 0) before the modal show and reads the chosen id after it: the
// current row's id on OK, 0 on cancel or when the list is empty. A list that cannot be read is
// logged and stays empty. Esc cancels.
//
// The data module must outlive the dialog. A modal dialog of the window thread.

#include <QDialog>
#include <cstdint>
#include <string>

class QPushButton;

namespace ovisto::console {

class TOvistoData;
class TRecordGrid;

class TFSeleccionarConexion : public QDialog {
 public:
  explicit TFSeleccionarConexion(TOvistoData& dataModule, QWidget* parent = nullptr);

  TRecordGrid* dbgConexiones;
  QPushButton* bbAceptar;
  QPushButton* bbCancelar;

  void SetPerfil(const std::string& code) { perfil_ = code; }
  const std::string& Perfil() const { return perfil_; }
  void SetIdConexion(std::int32_t id) { idConexion_ = id; }
  std::int32_t IdConexion() const { return idConexion_; }

  // Fills the grid with the connections the profile does not have.
  void MostrarConexiones();

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TOvistoData& data_;
  std::string perfil_;
  std::int32_t idConexion_ = 0;
};

}  // namespace ovisto::console
