#pragma once

// User maintenance ("Mantenimiento de Usuarios"): the users that may log on to the service, one
// row of USUARIO at a time through a TUsuario, each with the profile that decides which ERP
// connections the user may select (chosen in TFBuscarPerfil). The window pattern is
// TMaintenanceWindow's.
//
// Passwords: the stored value (a hash) is never shown. The password field starts empty for
// every record, and an empty field leaves the stored password unchanged; a typed one is stored
// hashed by the user object. A user added from the code field gets the code as login and as
// initial password. The picture beside the field shows what was typed while the mouse button
// is held on it.
//
// The data module must outlive the window. A modal window of the window thread.

#include "console/MaintenanceWindow.h"

class QLabel;
class QToolButton;

namespace ovisto {
class TUsuario;
}

namespace ovisto::console {

class TFMantenUsuarios : public TMaintenanceWindow {
 public:
  explicit TFMantenUsuarios(TOvistoData& dataModule, QWidget* parent = nullptr);
  ~TFMantenUsuarios() override;

  QLineEdit* edNombre;
  QLineEdit* edNombreCompleto;
  QLineEdit* edLogin;
  QLineEdit* edPassword;
  QLabel* imgShowPass;
  QLineEdit* edEmail;
  QLineEdit* edEmailCC;
  QLineEdit* edPerfil;
  QToolButton* btPerfil;
  QLabel* lbNombrePerfil;
  TRecordGrid* dbgUsuarios;

  // Chooses the user's profile in the profile search.
  void btPerfilClick();

  const TUsuario& Usuario() const { return *usuario_; }

 protected:
  std::string RecordCode() const override;
  void SetRecordCode(const std::string& code) override;
  void FillControls() override;
  void EmptyControls() override;
  void TakeFormIntoRecord() override;
  QWidget* FirstDataControl() override;
  void PrepareInsert(const std::string& code) override;
  void OnReset() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The name of the profile `code`, or empty.
  QString ProfileName(const std::string& code);

  TUsuario* usuario_;  // the record, owned by the base
};

}  // namespace ovisto::console
