#pragma once

#include <QMainWindow>
#include <memory>

#include "console/ServiceWatch.h"

class QAction;
class QLabel;
class QTimer;

namespace ovisto::console {

class TOvistoData;

// The main window of the console ("Ovisto"): the service commands in the menu "Ovisto" and in
// the tool bar, the status bar (panel 0 the clock, panel 1 the service's state), the watch of
// the service (TimerStatusControl, TServiceWatch) and the 5-second timer that opens the system
// database until it exists (TimerActualizacion). The data module must outlive the window.
// Window thread only.
class TFOvistoInterface : public QMainWindow {
 public:
  explicit TFOvistoInterface(TOvistoData& dataModule, QWidget* parent = nullptr);
  ~TFOvistoInterface() override;

  // A later copy of the program asks for the window: restore it when minimised, show it when
  // hidden, bring it and its last active dialog to the front.
  void BringToFront();

  TServiceWatch& ServiceWatch() { return *watch_; }
  QLabel* StatusPanel(int index) const { return index == 0 ? clockPanel_ : statePanel_; }
  // Set while the system database cannot be opened (nothing clears it during a run).
  bool NoSystemDatabase() const { return noSystemDatabase_; }

  QAction* ac16IniciarServer;
  QAction* ac16DetenerServer;
  QAction* ac16ReIniciarServer;
  QAction* ac32Iniciar;
  QAction* as32Detener;
  QAction* ac32Reiniciar;
  QTimer* TimerStatusControl;
  QTimer* TimerActualizacion;

  void TimerStatusControlTimer();
  void TimerActualizacionTimer();

 private:
  void UpdateServiceActions();

  TOvistoData& data_;
  QLabel* clockPanel_;
  QLabel* statePanel_;
  std::unique_ptr<TServiceWatch> watch_;
  bool noSystemDatabase_ = false;
};

}  // namespace ovisto::console
