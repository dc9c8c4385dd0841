#pragma once

#include <QMainWindow>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "console/ConsoleEditors.h"
#include "console/ServiceWatch.h"
#include "platform/rtl/IniFile.h"

class QAction;
class QFileSystemWatcher;
class QLabel;
class QMenu;
class QSplitter;
class QSystemTrayIcon;
class QTableView;
class QTimer;
class QToolBar;
class QTreeWidget;

namespace ovisto::console {

class TFSplash;
class TLogListModel;
class TOvistoData;

// The main window of the console ("Ovisto"): the service commands, the published connections
// of the system database (jvConexiones) with the commands to add, modify and delete them, the
// service log as a live list (lvLog, over TLogListModel, refreshed by a watcher of the log
// folder), the clock and the service's state in the status bar, and the way to the
// configuration dialog, the editors, the update search and the about window.
//
// Closing the window hides the program in the notification area (minimises it where the
// desktop has none); only "Salir" and the end of the desktop session (EndSession) end it. The
// window's placement is kept in "form_positions.ini" of the data root. A 5-second timer opens
// the system database while it is missing and then runs one silent update search.
//
// The data module must outlive the window. Window thread only. Throws std::runtime_error from
// the constructor when the log file cannot be opened for reading.
class TFOvistoInterface : public QMainWindow {
 public:
  explicit TFOvistoInterface(TOvistoData& dataModule, QWidget* parent = nullptr);
  ~TFOvistoInterface() override;

  // Shows the window as it was left, maximised when no placement is stored.
  void ShowAtStart();
  // A later copy of the program asks for the window: restore it when minimised, show it when
  // hidden, bring it and its last active dialog to the front.
  void BringToFront();
  // The editors the connection, user and profile commands open (see ConsoleEditors).
  void SetEditors(ConsoleEditors editors);
  // What ends the program once the window has saved its placement (a queued
  // QApplication::quit unless set).
  void SetQuit(std::function<void()> quit) { quit_ = std::move(quit); }

  TServiceWatch& ServiceWatch() { return *watch_; }
  TLogListModel& LogModel() { return *logModel_; }
  TFSplash& AboutWindow() { return *about_; }
  QLabel* StatusPanel(int index) const { return index == 0 ? clockPanel_ : statePanel_; }
  // Set while the system database cannot be opened; cleared once it opens.
  bool NoSystemDatabase() const { return noSystemDatabase_; }
  // Whether closing hides the program in the notification area (else it minimises).
  bool UsesTray() const { return JvTrayIcon1 != nullptr; }

  // Menu bar: "Ovisto", "Maestros", "Ayuda".
  QAction* ac16IniciarServer;
  QAction* ac16DetenerServer;
  QAction* ac16ReIniciarServer;
  QAction* ac16Configuracion;
  QAction* ac16Salir;
  QAction* Action8;   // "&Usuarios"
  QAction* Action13;  // "&Perfiles"
  QAction* ac16Actualizacion;
  QAction* ac16Acerca;
  // Tool bars: service, connections and maintenance.
  QAction* ac32Iniciar;
  QAction* as32Detener;
  QAction* ac32Reiniciar;
  QAction* Action12;  // " &Configurar    "
  QAction* ac32NuevaBD;
  QAction* ac32ModificarBD;
  QAction* ac32EliminarBD;
  QAction* ac32Usuarios;
  QAction* ac32Perfiles;
  // Notification-area menu.
  QAction* acRestaurar;
  QAction* acSalirTray;

  QToolBar* tbAccionesServicio;
  QToolBar* tbAccionesBasesDatos;
  QLabel* imgLogo;
  QLabel* lbAppName;
  QSplitter* splDatos;
  QWidget* pnConexiones;
  QWidget* pnLogs;
  QWidget* pnIncidencias;
  QTreeWidget* jvConexiones;
  QTableView* lvLog;
  QTimer* TimerReloj;
  QTimer* TimerActualizacion;
  QTimer* TimerStatusControl;
  QFileSystemWatcher* ChangeLog;
  QSystemTrayIcon* JvTrayIcon1 = nullptr;  // none where the desktop has no notification area
  QMenu* PMIconTray;

  void TimerRelojTimer();
  void TimerStatusControlTimer();
  void TimerActualizacionTimer();
  void ac16SalirExecute();
  void acRestaurarExecute();
  void JvTrayIcon1Click();
  void JvTrayIcon1BalloonClick();
  // The desktop session ends: the program ends as with "Salir".
  void EndSession();
  void acConfiguracionExecute();
  void acActualizacionExecute();
  void acAcercaExecute();
  void ac32UsuariosExecute();
  void ac32PerfilesExecute();
  void acNuevaExecute();
  void acModificarExecute();
  void acEliminarExecute();
  void ChangeLogChangeNotify();

  void LimpiarConexiones();
  void MostrarConexiones();
  void MostrarLog();
  // The enabling rules of every command (the actions' update events).
  void UpdateActions();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildActions();
  void BuildLayout();
  void BuildTray();
  void SavePlacement();
  void Quit();
  // The one selected connection's id; nothing unless exactly one row is selected.
  std::optional<std::int32_t> SelectedConnection() const;
  void DeleteConnection(TConexionBD& conexion);
  bool Ask(const QString& caption, const QString& question);
  void Warn(const QString& caption, const QString& text);

  TOvistoData& data_;
  rtl::IniFile placementFile_;
  QLabel* clockPanel_;
  QLabel* statePanel_;
  std::unique_ptr<TServiceWatch> watch_;
  TLogListModel* logModel_;
  TFSplash* about_;
  QTimer* changeDelay_;
  ConsoleEditors editors_;
  std::function<void()> quit_;
  bool noSystemDatabase_ = false;
  bool updateSearched_ = false;
  bool quitting_ = false;
};

}  // namespace ovisto::console
