#pragma once

#include <QDialog>
#include <optional>

#include "console/NoIpUpdate.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
template <typename T>
class QFutureWatcher;

namespace ovisto::console {

class TOvistoData;

// The service's configuration dialog ("Ovisto - Configuración", 600 x 450): the HTTPS port,
// the secure-connection switch (kept checked, never shown), the maximum memory and, on the
// dynamic-IP page, the No-IP account (enable box, host, user, password) with "Actualizar
// ahora", which sends an update to No-IP at once. Settings are read from and written to CONFIG
// through the data module's store (ServiceSettings); "Server\Debug" is written back as read.
//
// Loading (at construction and on "Recargar") also starts a public-address lookup. "Aceptar"
// checks every field before it writes any and writes them all in one transaction: a wrong
// field or a refused write is shown, nothing is written and the dialog stays open. "Aceptar"
// and "Recargar" are enabled only after a field changed. The manual No-IP update runs on the
// data module's pool; its outcome is shown in a message box when it ends.
//
// Window thread only; the data module must outlive the dialog.
class TFOvistoConfig : public QDialog {
 public:
  explicit TFOvistoConfig(TOvistoData& dataModule, QWidget* parent = nullptr);
  ~TFOvistoConfig() override;

  // Reads every setting into the controls, starts a lookup, clears the changed flag.
  void CargarConfig();
  // Checks and writes every setting, clears the changed flag; false (after telling the
  // operator why) when a field is wrong or the write failed.
  bool GuardarConfig();
  bool Changed() const { return changed_; }
  bool NoIpUpdateRunning() const;

  QTreeWidget* tvOpciones;
  QWidget* pnGeneral;
  QWidget* pnNoIp;
  QLineEdit* edHttpPort;
  QCheckBox* cbhttps;
  QLineEdit* edMaxMem;
  QCheckBox* cbnoip;
  QLineEdit* ednoipHost;
  QLineEdit* ednoipUsuario;
  QLineEdit* ednoipPassword;
  QPushButton* btnoip;
  QAction* acAccept;
  QAction* acCancel;
  QAction* acRefresh;

  void edHttpPortChange();
  void acAcceptExecute();
  void acCancelExecute();
  void acRefreshExecute();
  void tvOpcionesChange();
  void btnoipClick();

 private:
  void UpdateActions();
  void NoIpUpdateEnded();

  TOvistoData& data_;
  bool changed_ = false;
  bool debug_ = false;
  // The stored password could not be opened: it is kept unless the operator types a new one.
  bool passwordUnreadable_ = false;
  bool passwordEdited_ = false;
  QFutureWatcher<NoIpResult>* noIpUpdate_;
};

}  // namespace ovisto::console
