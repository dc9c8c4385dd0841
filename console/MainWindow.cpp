/*
 * Main window of the service console: the configured database connections from the system database
 * sit above a view of the log file, with commands for the service, settings, users, profiles and
 * connections in menus, tool bars and a tray menu. Service-state polling is handed to
 * TServiceWatch through hooks that write the status panel, change the status timer's interval and
 * clear or refill the connection list. Three timers drive the window: a one-second clock, the
 * service-status poll that also re-enables actions, and a five-second retry that opens the system
 * database and then searches once for updates. Notifications on the log folder and file are
 * coalesced by a single-shot delay before the log model is refreshed. Closing only hides or
 * minimises the window; closeEvent accepts the close only once Quit has started.
 */
#include "console/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "console/AboutWindow.h"
#include "console/ConfigDialog.h"
#include "console/ConnectionRows.h"
#include "console/ConsoleIcons.h"
#include "console/DataModule.h"
#include "console/LogListModel.h"
#include "console/WindowPlacement.h"
#include "platform/fb/DbError.h"
#include "platform/fb/Transaction.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatDateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "shared/business/DatabaseConnection.h"

namespace ovisto::console {

namespace {

// Serves both as the window's object name and as the key under which ShowAtStart and SavePlacement
// read and write the placement.
constexpr const char* kFormName = "FOvistoInterface";
constexpr std::string_view kLogInterface = "Interface";
// Notifications that arrive within this many milliseconds of the first one after a quiet spell
// share a single refresh.
constexpr int kChangeCheckInterval = 500;  // ms, as the log folder is watched

// Column order of jvConexiones. kId holds the connection's number as text; it is hidden and read
// back by SelectedConnection.
enum ConnectionColumn { kImage, kId, kNombre, kIp, kRuta };

QAction* NewAction(QObject* owner, const char* name, const QString& caption,
                   std::optional<CommandIcon> icon = std::nullopt) {
  auto* action = new QAction(caption, owner);
  action->setObjectName(name);
  if (icon) action->setIcon(IconOf(*icon));
  return action;
}

// Each panel is at least 200 px wide. With stretch 0 the clock keeps its width, and with stretch 1
// the state panel takes the rest of the bar.
QLabel* NewPanel(QStatusBar* bar, const QString& text, Qt::Alignment alignment, int stretch) {
  auto* panel = new QLabel(text, bar);
  panel->setMinimumWidth(200);
  panel->setAlignment(alignment | Qt::AlignVCenter);
  bar->addWidget(panel, stretch);
  return panel;
}

QToolBar* NewToolBar(QWidget* parent, const char* name) {
  auto* bar = new QToolBar(parent);
  bar->setObjectName(name);
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  bar->setIconSize(QSize(24, 24));
  bar->setFixedHeight(40);
  bar->setMovable(false);
  return bar;
}

// Shows the wait cursor while it lives.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  // Copying is deleted so that each setOverrideCursor is matched by exactly one restore.
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

QString Text(const std::exception& error) {
  return QString::fromStdString(fb::MessageOf(error));
}

}  // namespace

TFOvistoInterface::TFOvistoInterface(TOvistoData& dataModule, QWidget* parent)
    : QMainWindow(parent),
      data_(dataModule),
      placementFile_(dataModule.DataRoot() / kFormPositionsFile) {
  setObjectName(kFormName);
  setWindowTitle("Ovisto");
  setWindowIcon(ApplicationIcon());
  setMinimumSize(925, 400);

  // Actions are built first because BuildLayout puts them on the tool bars.
  BuildActions();
  BuildLayout();

  clockPanel_ = NewPanel(statusBar(), QString(), Qt::AlignHCenter, 0);
  statePanel_ = NewPanel(statusBar(), "Comprobando estado del servicio...", Qt::AlignLeft, 1);

  // The hooks let TServiceWatch reach this window's widgets and list without depending on the
  // window itself.
  ServiceWatchHooks hooks;
  hooks.showState = [this](const std::string& text) {
    statePanel_->setText(QString::fromStdString(text));
  };
  hooks.setInterval = [this](int milliseconds) { TimerStatusControl->setInterval(milliseconds); };
  hooks.clearConnections = [this] { LimpiarConexiones(); };
  hooks.fillConnections = [this] { MostrarConexiones(); };
  hooks.processEvents = [] { QApplication::processEvents(); };
  // The port is read from the configuration on every call, so a changed setting is picked up by
  // the next check.
  hooks.configuredPort = [&dataModule] { return ReadServerPuerto(dataModule.OvistoConfig()); };
  watch_ =
      std::make_unique<TServiceWatch>(dataModule.ServiceControl(), dataModule, std::move(hooks));

  about_ = new TFSplash(dataModule, this);

  TimerReloj = new QTimer(this);
  TimerReloj->setObjectName("TimerReloj");
  TimerReloj->setInterval(1000);
  connect(TimerReloj, &QTimer::timeout, this, &TFOvistoInterface::TimerRelojTimer);
  TimerReloj->start();

  TimerStatusControl = new QTimer(this);
  TimerStatusControl->setObjectName("TimerStatusControl");
  // The timer starts at the watch's slow interval; hooks.setInterval lets the watch change it
  // afterwards.
  TimerStatusControl->setInterval(TServiceWatch::kSlowInterval);
  connect(TimerStatusControl, &QTimer::timeout, this, &TFOvistoInterface::TimerStatusControlTimer);
  TimerStatusControl->start();

  TimerActualizacion = new QTimer(this);
  TimerActualizacion->setObjectName("TimerActualizacion");
  TimerActualizacion->setInterval(5000);
  connect(TimerActualizacion, &QTimer::timeout, this, &TFOvistoInterface::TimerActualizacionTimer);
  TimerActualizacion->start();

  lbAppName->setText(QString::fromStdString("Ovisto v." + data_.GetServiceVersion()));

  logModel_ = new TLogListModel(data_.LogFilePath(), this);
  // A log that cannot be opened aborts construction with an exception, so the window is never
  // built without its log model.
  if (!logModel_->Open()) {
    throw std::runtime_error("No se puede abrir el archivo de log " + data_.LogFilePath().string() +
                             ": " + std::strerror(errno));
  }
  lvLog->setModel(logModel_);
  // Widths of the model's five columns; the header also stretches the last one over the remaining
  // width.
  for (const auto& [column, width] : {std::pair{0, 30}, {1, 125}, {2, 100}, {3, 100}, {4, 600}})
    lvLog->setColumnWidth(column, width);

  changeDelay_ = new QTimer(this);
  // Together with the isActive check below, a burst of notifications starts the delay only once.
  // For example, changes at 0, 100 and 300 ms all lead to one ChangeLogChangeNotify at 500 ms.
  changeDelay_->setSingleShot(true);
  changeDelay_->setInterval(kChangeCheckInterval);
  connect(changeDelay_, &QTimer::timeout, this, &TFOvistoInterface::ChangeLogChangeNotify);
  ChangeLog = new QFileSystemWatcher(this);
  ChangeLog->setObjectName("ChangeLog");
  // The folder is watched as well as the file, so a log that is created or replaced is still
  // noticed; the watcher stops watching a file path once that file is removed.
  ChangeLog->addPath(QString::fromStdString(data_.LogFolder().string()));
  ChangeLog->addPath(QString::fromStdString(data_.LogFilePath().string()));
  auto changed = [this] {
    if (!changeDelay_->isActive()) changeDelay_->start();
  };
  connect(ChangeLog, &QFileSystemWatcher::fileChanged, this, changed);
  connect(ChangeLog, &QFileSystemWatcher::directoryChanged, this, changed);

  // These calls fill the clock, the list, the log and the action states at once instead of waiting
  // for the first timer ticks.
  BuildTray();
  MostrarConexiones();
  MostrarLog();
  UpdateActions();
  TimerRelojTimer();
}

TFOvistoInterface::~TFOvistoInterface() = default;

// Most commands have two actions, a short one for the menus and a padded one for the tool bars.
// Both are wired to the same handler and enabled together in UpdateActions.
void TFOvistoInterface::BuildActions() {
  ac16IniciarServer = NewAction(this, "ac16IniciarServer", "&Iniciar", CommandIcon::Start);
  ac16DetenerServer = NewAction(this, "ac16DetenerServer", "&Detener", CommandIcon::Stop);
  ac16ReIniciarServer = NewAction(this, "ac16ReIniciarServer", "&Reiniciar", CommandIcon::Restart);
  ac16Configuracion = NewAction(this, "ac16Configuracion", QString::fromUtf8("&Configuración"),
                                CommandIcon::Settings);
  ac16Salir = NewAction(this, "ac16Salir", "&Salir", CommandIcon::Exit);
  Action8 = NewAction(this, "Action8", "&Usuarios", CommandIcon::Users);
  Action13 = NewAction(this, "Action13", "&Perfiles", CommandIcon::Profiles);
  ac16Actualizacion = NewAction(this, "ac16Actualizacion",
                                QString::fromUtf8("&Buscar actualización"), CommandIcon::Update);
  ac16Acerca = NewAction(this, "ac16Acerca", "&Acerca", CommandIcon::About);

  ac32Iniciar = NewAction(this, "ac32Iniciar", " &Iniciar servicio    ", CommandIcon::Start);
  as32Detener = NewAction(this, "as32Detener", " &Parar servicio    ", CommandIcon::Stop);
  ac32Reiniciar =
      NewAction(this, "ac32Reiniciar", " &Reiniciar servicio    ", CommandIcon::Restart);
  Action12 = NewAction(this, "Action12", " &Configurar    ", CommandIcon::Settings);
  ac32NuevaBD = NewAction(this, "ac32NuevaBD", " &Nueva    ", CommandIcon::NewConnection);
  ac32ModificarBD =
      NewAction(this, "ac32ModificarBD", " &Modificar    ", CommandIcon::EditConnection);
  ac32EliminarBD =
      NewAction(this, "ac32EliminarBD", " &Eliminar    ", CommandIcon::DeleteConnection);
  ac32Usuarios = NewAction(this, "ac32Usuarios", " &Usuarios    ", CommandIcon::Users);
  ac32Perfiles = NewAction(this, "ac32Perfiles", " &Perfiles    ", CommandIcon::Profiles);

  acRestaurar = NewAction(this, "acRestaurar", "Restaurar");
  acSalirTray = NewAction(this, "acSalirTray", "Salir");

  // Connects the triggered signal of each listed action to the given member handler of this
  // window.
  auto on = [this](std::initializer_list<QAction*> actions, void (TFOvistoInterface::*handler)()) {
    for (QAction* action : actions) connect(action, &QAction::triggered, this, handler);
  };
  // Service commands go through lambdas because they run on watch_, not on this window.
  for (QAction* start : {ac16IniciarServer, ac32Iniciar})
    connect(start, &QAction::triggered, this, [this] { watch_->acIniciarServerExecute(); });
  for (QAction* stop : {ac16DetenerServer, as32Detener})
    connect(stop, &QAction::triggered, this, [this] { watch_->acDetenerServerExecute(); });
  for (QAction* restart : {ac16ReIniciarServer, ac32Reiniciar})
    connect(restart, &QAction::triggered, this, [this] { watch_->acReIniciarServerExecute(); });
  on({ac16Configuracion, Action12}, &TFOvistoInterface::acConfiguracionExecute);
  on({ac16Salir, acSalirTray}, &TFOvistoInterface::ac16SalirExecute);
  on({Action8, ac32Usuarios}, &TFOvistoInterface::ac32UsuariosExecute);
  on({Action13, ac32Perfiles}, &TFOvistoInterface::ac32PerfilesExecute);
  on({ac16Actualizacion}, &TFOvistoInterface::acActualizacionExecute);
  on({ac16Acerca}, &TFOvistoInterface::acAcercaExecute);
  on({ac32NuevaBD}, &TFOvistoInterface::acNuevaExecute);
  on({ac32ModificarBD}, &TFOvistoInterface::acModificarExecute);
  on({ac32EliminarBD}, &TFOvistoInterface::acEliminarExecute);
  on({acRestaurar}, &TFOvistoInterface::acRestaurarExecute);

  QMenu* ovisto = menuBar()->addMenu("  &Ovisto  ");
  ovisto->addActions({ac16IniciarServer, ac16DetenerServer, ac16ReIniciarServer});
  ovisto->addSeparator();
  ovisto->addAction(ac16Configuracion);
  ovisto->addSeparator();
  ovisto->addAction(ac16Salir);
  QMenu* maestros = menuBar()->addMenu("  &Maestros  ");
  maestros->addActions({Action8, Action13});
  QMenu* ayuda = menuBar()->addMenu("  &Ayuda  ");
  ayuda->addAction(ac16Actualizacion);
  ayuda->addSeparator();
  ayuda->addAction(ac16Acerca);
}

void TFOvistoInterface::BuildLayout() {
  auto* pnCompleto = new QWidget(this);
  pnCompleto->setObjectName("pnCompleto");
  auto* layout = new QVBoxLayout(pnCompleto);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  // Tool bars on the left, the logo and the program's name on the right.
  auto* pnBarraAcciones = new QWidget(pnCompleto);
  pnBarraAcciones->setObjectName("pnBarraAcciones");
  pnBarraAcciones->setFixedHeight(80);
  auto* barra = new QHBoxLayout(pnBarraAcciones);
  barra->setContentsMargins(4, 0, 4, 0);
  auto* pnActionbars = new QWidget(pnBarraAcciones);
  pnActionbars->setObjectName("pnActionbars");
  auto* bars = new QVBoxLayout(pnActionbars);
  bars->setContentsMargins(0, 0, 0, 0);
  bars->setSpacing(0);
  tbAccionesServicio = NewToolBar(pnActionbars, "tbAccionesServicio");
  tbAccionesServicio->addActions({ac32Iniciar, as32Detener, ac32Reiniciar});
  tbAccionesServicio->addSeparator();
  tbAccionesServicio->addAction(Action12);
  tbAccionesBasesDatos = NewToolBar(pnActionbars, "tbAccionesBasesDatos");
  tbAccionesBasesDatos->addActions({ac32NuevaBD, ac32ModificarBD, ac32EliminarBD});
  tbAccionesBasesDatos->addSeparator();
  tbAccionesBasesDatos->addActions({ac32Usuarios, ac32Perfiles});
  bars->addWidget(tbAccionesServicio);
  bars->addWidget(tbAccionesBasesDatos);
  barra->addWidget(pnActionbars, 1);

  auto* pnLogo = new QWidget(pnBarraAcciones);
  pnLogo->setObjectName("pnLogo");
  pnLogo->setFixedWidth(195);
  auto* logo = new QVBoxLayout(pnLogo);
  logo->setContentsMargins(0, 6, 0, 4);
  logo->setSpacing(2);
  imgLogo = new QLabel(pnLogo);
  imgLogo->setObjectName("imgLogo");
  imgLogo->setPixmap(LogoPixmap(48));
  imgLogo->setAlignment(Qt::AlignCenter);
  imgLogo->setCursor(Qt::PointingHandCursor);
  lbAppName = new QLabel(pnLogo);
  lbAppName->setObjectName("lbAppName");
  lbAppName->setAlignment(Qt::AlignCenter);
  lbAppName->setCursor(Qt::PointingHandCursor);
  QFont bold = lbAppName->font();
  bold.setBold(true);
  lbAppName->setFont(bold);
  // With the filter installed, the logo and the program's name act as a link: eventFilter opens
  // the about window when the mouse is released on them.
  imgLogo->installEventFilter(this);
  lbAppName->installEventFilter(this);
  logo->addWidget(imgLogo, 1);
  logo->addWidget(lbAppName);
  barra->addWidget(pnLogo);
  layout->addWidget(pnBarraAcciones);

  // The connections above, the log below.
  splDatos = new QSplitter(Qt::Vertical, pnCompleto);
  splDatos->setObjectName("splDatos");
  splDatos->setHandleWidth(5);
  splDatos->setChildrenCollapsible(false);
  pnConexiones = new QWidget(splDatos);
  pnConexiones->setObjectName("pnConexiones");
  auto* conexiones = new QVBoxLayout(pnConexiones);
  conexiones->setContentsMargins(0, 0, 0, 0);
  jvConexiones = new QTreeWidget(pnConexiones);
  jvConexiones->setObjectName("jvConexiones");
  jvConexiones->setRootIsDecorated(false);
  jvConexiones->setUniformRowHeights(true);
  jvConexiones->setSelectionMode(QAbstractItemView::SingleSelection);
  jvConexiones->setSelectionBehavior(QAbstractItemView::SelectRows);
  jvConexiones->setEditTriggers(QAbstractItemView::NoEditTriggers);
  jvConexiones->setHeaderLabels({"", "ID", "Nombre", "IP", "Ruta"});
  // The ID column gets no width and is hidden; it only carries the key for SelectedConnection.
  for (const auto& [column, width] :
       {std::pair{kImage, 30}, {kId, 0}, {kNombre, 150}, {kIp, 150}, {kRuta, 1000}})
    jvConexiones->setColumnWidth(column, width);
  jvConexiones->setColumnHidden(kId, true);
  conexiones->addWidget(jvConexiones);
  connect(jvConexiones, &QTreeWidget::itemSelectionChanged, this,
          &TFOvistoInterface::UpdateActions);
  // A double-click opens the editor only when exactly one row is selected, the same rule Modificar
  // follows.
  connect(jvConexiones, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (SelectedConnection()) acModificarExecute();
  });

  pnLogs = new QWidget(splDatos);
  pnLogs->setObjectName("pnLogs");
  auto* logs = new QVBoxLayout(pnLogs);
  logs->setContentsMargins(0, 0, 0, 0);
  logs->setSpacing(0);
  pnIncidencias = new QWidget(pnLogs);
  pnIncidencias->setObjectName("pnIncidencias");
  auto* incidencias = new QVBoxLayout(pnIncidencias);
  incidencias->setContentsMargins(0, 0, 0, 0);
  incidencias->setSpacing(0);
  auto* pnTitIncidencias = new QLabel("Logs", pnIncidencias);
  pnTitIncidencias->setObjectName("pnTitIncidencias");
  pnTitIncidencias->setFixedHeight(20);
  pnTitIncidencias->setContentsMargins(6, 0, 0, 0);
  pnTitIncidencias->setFont(bold);
  pnTitIncidencias->setAutoFillBackground(true);
  QPalette title = pnTitIncidencias->palette();
  title.setColor(QPalette::Window, AccentColour());
  title.setColor(QPalette::WindowText, Qt::white);
  pnTitIncidencias->setPalette(title);
  lvLog = new QTableView(pnIncidencias);
  lvLog->setObjectName("lvLog");
  lvLog->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvLog->setShowGrid(false);
  lvLog->setWordWrap(false);
  lvLog->setAlternatingRowColors(true);
  lvLog->verticalHeader()->hide();
  // Fixed row heights: the view never measures rows it does not show.
  lvLog->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Rows are one text line plus 6 px high.
  lvLog->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  lvLog->horizontalHeader()->setStretchLastSection(true);
  lvLog->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  lvLog->horizontalHeader()->setHighlightSections(false);
  incidencias->addWidget(pnTitIncidencias);
  incidencias->addWidget(lvLog);
  logs->addWidget(pnIncidencias);

  splDatos->addWidget(pnConexiones);
  splDatos->addWidget(pnLogs);
  // Only the log pane grows with the window. The 150/400 sizes are starting values that
  // ShowAtStart may replace.
  splDatos->setStretchFactor(0, 0);
  splDatos->setStretchFactor(1, 1);
  splDatos->setSizes({150, 400});
  layout->addWidget(splDatos, 1);
  setCentralWidget(pnCompleto);
}

void TFOvistoInterface::BuildTray() {
  PMIconTray = new QMenu(this);
  PMIconTray->setObjectName("PMIconTray");
  PMIconTray->addActions({acRestaurar, acSalirTray});
  // Without a notification area the menu is still built, but no icon is created.
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
  JvTrayIcon1 = new QSystemTrayIcon(ApplicationIcon(), this);
  JvTrayIcon1->setObjectName("JvTrayIcon1");
  JvTrayIcon1->setToolTip("Ovisto");
  JvTrayIcon1->setContextMenu(PMIconTray);
  connect(JvTrayIcon1, &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason reason) {
            // Only a plain click toggles the window; the context menu comes from setContextMenu.
            if (reason == QSystemTrayIcon::Trigger) JvTrayIcon1Click();
          });
  connect(JvTrayIcon1, &QSystemTrayIcon::messageClicked, this,
          &TFOvistoInterface::JvTrayIcon1BalloonClick);
  JvTrayIcon1->show();
}

// Which editors are set decides which commands are enabled, so the actions are updated right away.
void TFOvistoInterface::SetEditors(ConsoleEditors editors) {
  editors_ = std::move(editors);
  UpdateActions();
}

void TFOvistoInterface::ShowAtStart() {
  const auto placement = ReadWindowPlacement(placementFile_, kFormName);
  // With no saved placement the window opens maximised.
  if (!placement) {
    showMaximized();
    return;
  }
  setGeometry(placement->normal);
  if (placement->logsHeight > 0) {
    // The saved log height is taken from the current total of both panes, and the connections pane
    // keeps at least 50 px. For example, a total of 550 and a saved height of 520 give max(30, 50)
    // = 50 above and 520 below.
    const int total = splDatos->sizes().value(0) + splDatos->sizes().value(1);
    splDatos->setSizes({std::max(total - placement->logsHeight, 50), placement->logsHeight});
  }
  if (placement->maximized) {
    showMaximized();
  } else {
    showNormal();
  }
}

void TFOvistoInterface::SavePlacement() {
  WindowPlacement placement;
  placement.maximized = isMaximized();
  // While maximised, geometry() is the maximised frame, so normalGeometry is saved to keep the
  // size to restore to.
  placement.normal = placement.maximized ? normalGeometry() : geometry();
  placement.logsHeight = pnLogs->height();
  placement.incidenciasWidth = pnIncidencias->width();
  WriteWindowPlacement(placementFile_, kFormName, placement);
}

// Service commands follow watch_; Configurar needs the system database; Usuarios, Perfiles and
// Nueva need their editors. Modificar needs a single selection and the connection editor, while
// Eliminar needs only the selection.
void TFOvistoInterface::UpdateActions() {
  for (QAction* start : {ac16IniciarServer, ac32Iniciar})
    start->setEnabled(watch_->acIniciarServerUpdate());
  for (QAction* stop : {ac16DetenerServer, as32Detener})
    stop->setEnabled(watch_->acDetenerServerUpdate());
  for (QAction* restart : {ac16ReIniciarServer, ac32Reiniciar})
    restart->setEnabled(watch_->acReIniciarServerUpdate());
  for (QAction* configure : {ac16Configuracion, Action12})
    configure->setEnabled(!noSystemDatabase_);
  ac16Actualizacion->setEnabled(data_.HasUpdateSearch());
  for (QAction* users : {Action8, ac32Usuarios})
    users->setEnabled(static_cast<bool>(editors_.usuarios));
  for (QAction* profiles : {Action13, ac32Perfiles})
    profiles->setEnabled(static_cast<bool>(editors_.perfiles));
  const bool oneSelected = SelectedConnection().has_value();
  ac32NuevaBD->setEnabled(static_cast<bool>(editors_.conexion));
  ac32ModificarBD->setEnabled(oneSelected && editors_.conexion);
  ac32EliminarBD->setEnabled(oneSelected);
}

std::optional<std::int32_t> TFOvistoInterface::SelectedConnection() const {
  // Returns a value only when the list is non-empty and exactly one row is selected.
  if (jvConexiones->topLevelItemCount() == 0) return std::nullopt;
  const QList<QTreeWidgetItem*> selected = jvConexiones->selectedItems();
  if (selected.size() != 1) return std::nullopt;
  return selected.front()->text(kId).toInt();
}

// --- Timers -------------------------------------------------------------------------------

void TFOvistoInterface::TimerRelojTimer() {
  try {
    clockPanel_->setText(QString::fromStdString(
        rtl::FormatDateTime("dd/mm/yyyy - hh:nn:ss", rtl::Now(), rtl::DefaultFormatSettings())));
  } catch (...) {
    // The clock shows the next second.
  }
}

void TFOvistoInterface::TimerStatusControlTimer() {
  watch_->TimerStatusControlTimer();
  UpdateActions();
}

// Each tick takes one branch. With no system database name it logs a warning and keeps retrying.
// Once connected, it stops and searches for updates only if none has been searched yet. If opening
// fails, it marks the database missing. If opening succeeds, it reloads settings and connections,
// and the next tick finds the database connected and stops the timer.
void TFOvistoInterface::TimerActualizacionTimer() {
  try {
    if (data_.SystemDatabaseName().empty()) {
      noSystemDatabase_ = true;
      data_.WriteLog(LogLevel::Warning, kLogSystem, kLogNone, "No existe base de datos de sistema");
    } else if (data_.BDOvistoSIS().IsConnected()) {
      TimerActualizacion->stop();  // the system database is there: nothing more to retry
      if (!updateSearched_) {
        updateSearched_ = true;
        data_.CheckForUpdates(true);
      }
    } else if (!data_.FOpenBDOvisto()) {
      noSystemDatabase_ = true;
    } else {
      // The service has made the system database: its settings and connections can be read.
      noSystemDatabase_ = false;
      data_.OpenConfig();
      MostrarConexiones();
    }
    UpdateActions();
    QApplication::processEvents();
  } catch (...) {
    // A failed tick is tried again at the next one.
  }
}

// --- Closing, the notification area and the end of the session ----------------------------

void TFOvistoInterface::closeEvent(QCloseEvent* event) {
  // Only Quit sets quitting_, so every other close is turned into hiding.
  if (quitting_) {
    event->accept();
    return;
  }
  // The placement is saved even though the window stays alive.
  SavePlacement();
  event->ignore();
  if (UsesTray()) {
    hide();
  } else {
    showMinimized();
  }
}

void TFOvistoInterface::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && isMinimized() && UsesTray())
    QTimer::singleShot(0, this, [this] { hide(); });
}

void TFOvistoInterface::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // ChangeLogChangeNotify skips refreshes while the window is hidden, so the log is caught up here
  // whenever the window is shown.
  MostrarLog();
}

void TFOvistoInterface::Quit() {
  // The flag makes Quit run once, and it lets close() below pass through closeEvent.
  if (quitting_) return;
  quitting_ = true;
  SavePlacement();
  if (JvTrayIcon1 != nullptr) JvTrayIcon1->hide();
  close();
  // An installed quit_ callback takes over ending the program; otherwise the application's quit is
  // queued.
  if (quit_) {
    quit_();
  } else {
    // Queued: it also ends an event loop that has not started yet.
    QMetaObject::invokeMethod(QApplication::instance(), &QApplication::quit, Qt::QueuedConnection);
  }
}

void TFOvistoInterface::ac16SalirExecute() {
  QApplication::processEvents();
  Quit();
}

void TFOvistoInterface::EndSession() {
  Quit();
}

void TFOvistoInterface::acRestaurarExecute() {
  JvTrayIcon1Click();
}

void TFOvistoInterface::JvTrayIcon1Click() {
  // A tray click toggles the window. A visible window is hidden when the tray is used; a hidden
  // one is brought to the front with a fresh log.
  if (isVisible()) {
    if (UsesTray()) hide();
    return;
  }
  BringToFront();
  MostrarLog();
}

void TFOvistoInterface::JvTrayIcon1BalloonClick() {
  BringToFront();
}

void TFOvistoInterface::BringToFront() {
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
  // An open modal dialog is raised above the main window so that it is not left behind it.
  if (QWidget* dialog = QApplication::activeModalWidget(); dialog != nullptr && dialog != this) {
    dialog->raise();
    dialog->activateWindow();
  }
}

bool TFOvistoInterface::eventFilter(QObject* watched, QEvent* event) {
  // The event is consumed, so the logo and label do nothing else with the release.
  if ((watched == imgLogo || watched == lbAppName) && event->type() == QEvent::MouseButtonRelease) {
    acAcercaExecute();
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

// --- Commands -----------------------------------------------------------------------------

void TFOvistoInterface::acConfiguracionExecute() {
  TFOvistoConfig dialog(data_, this);
  dialog.exec();
}

void TFOvistoInterface::acActualizacionExecute() {
  // Asked for by the operator: the 5-second timer looks for no update afterwards, but it goes
  // on opening the system database while that is missing.
  updateSearched_ = true;
  data_.CheckForUpdates(false);
  if (data_.BDOvistoSIS().IsConnected()) TimerActualizacion->stop();
}

void TFOvistoInterface::acAcercaExecute() {
  // The about window's close button is shown only while it is opened from here, and it is hidden
  // again once exec returns.
  about_->btnCerrar->setVisible(true);
  about_->exec();
  about_->btnCerrar->setVisible(false);
}

void TFOvistoInterface::ac32UsuariosExecute() {
  if (editors_.usuarios) editors_.usuarios(this);
}

void TFOvistoInterface::ac32PerfilesExecute() {
  if (editors_.perfiles) editors_.perfiles(this);
}

void TFOvistoInterface::acNuevaExecute() {
  // The editor gets no record to create a new one; the list is rebuilt afterwards whatever the
  // editor did.
  if (!editors_.conexion) return;
  editors_.conexion(this, nullptr);
  MostrarConexiones();
}

void TFOvistoInterface::acModificarExecute() {
  const auto id = SelectedConnection();
  if (!id) {
    Warn("Modificar conexion", QString::fromUtf8("Debe seleccionar una conexión para modificar"));
    return;
  }
  if (!editors_.conexion) return;
  // The record is loaded in a short read-only transaction first; if no row is loaded, the command
  // ends silently.
  TConexionBD conexion;
  conexion.SetIdConexion(*id);
  {
    fb::Transaction transaction(data_.BDOvistoSIS(), {.readOnly = true});
    const bool found = conexion.Load(transaction) > 0;
    transaction.Commit();
    if (!found) return;
  }
  editors_.conexion(this, &conexion);
  MostrarConexiones();
}

void TFOvistoInterface::DeleteConnection(TConexionBD& conexion) {
  fb::Transaction transaction(data_.BDOvistoSIS());
  conexion.Delete(transaction);  // the profiles' links go with it (cascading key)
  transaction.Commit();
  MostrarConexiones();
}

void TFOvistoInterface::acEliminarExecute() {
  const QString caption = QString::fromUtf8("Eliminar conexión");
  const auto id = SelectedConnection();
  if (!id) {
    Warn(caption, QString::fromUtf8("Debe seleccionar una conexión para eliminar."));
    return;
  }
  // The prefix is put before every error text shown by this command.
  const QString failure = QString::fromUtf8("Error eliminando la conexión seleccionada: ") + "\n";
  try {
    TConexionBD conexion;
    conexion.SetIdConexion(*id);
    bool found = false;
    {
      fb::Transaction transaction(data_.BDOvistoSIS(), {.readOnly = true});
      found = conexion.Load(transaction) > 0;
      transaction.Commit();
    }
    // If the record cannot be loaded, the operator may still remove the connection after
    // confirming.
    if (!found) {
      if (Ask(caption, QString::fromUtf8("No se puede conectar con la base de datos. ¿Desea "
                                         "eliminar la conexión de igual forma?")))
        DeleteConnection(conexion);
      return;
    }
    bool loggedIn = false;
    try {
      // Deletion normally requires LoginAlmacen to succeed on the connection's own database.
      loggedIn = data_.LoginAlmacen(conexion.GetIP(), conexion.GetBDPath(), this);
    } catch (const std::exception& error) {
      Warn("Error", failure + Text(error));
      // Only an unreachable database lets the operator delete anyway. Other errors just warn and
      // refresh the list.
      if (IsUnreachableDatabase(error) &&
          Ask("Error", QString::fromUtf8(
                           "¿Desea eliminar la conexión a la base de datos de todas formas?"))) {
        try {
          DeleteConnection(conexion);
        } catch (const std::exception&) {
          // Rolled back; the list below shows what is left.
        }
      }
      MostrarConexiones();
      return;
    }
    if (loggedIn && Ask(caption, QString::fromUtf8("¿Desea eliminar la conexión seleccionada?")))
      DeleteConnection(conexion);
  } catch (const std::exception& error) {
    Warn("Error", failure + Text(error));
  }
}

bool TFOvistoInterface::Ask(const QString& caption, const QString& question) {
  QMessageBox box(QMessageBox::Information, caption, question, QMessageBox::Yes | QMessageBox::No,
                  this);
  // No is the default, so pressing Enter never confirms a deletion.
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

void TFOvistoInterface::Warn(const QString& caption, const QString& text) {
  QMessageBox::warning(this, caption, text);
}

// --- Connection list ----------------------------------------------------------------------

void TFOvistoInterface::LimpiarConexiones() {
  // The wait cursor lasts until the method returns. Updates are switched on again after the try
  // block, even when clearing fails.
  const WaitCursor wait;
  try {
    jvConexiones->setUpdatesEnabled(false);
    jvConexiones->clearSelection();
    jvConexiones->clear();
  } catch (const std::exception& error) {
    data_.WriteLog(LogLevel::Error, kLogInterface, kLogSystem,
                   std::string("TFOvistoInterface::LimpiarConexiones ") + fb::MessageOf(error));
  }
  jvConexiones->setUpdatesEnabled(true);
  UpdateActions();
}

void TFOvistoInterface::MostrarConexiones() {
  // The list is always cleared first, so rows added before a read error stay and the rest are
  // missing. The error is logged, not shown.
  LimpiarConexiones();
  const WaitCursor wait;
  jvConexiones->setUpdatesEnabled(false);
  // Both icons are made once per refill; each row picks one by its activa flag.
  const QIcon active = ConnectionIcon(true);
  const QIcon inactive = ConnectionIcon(false);
  try {
    ReadConnectionRows(data_.BDOvistoSIS(), [&](const ConnectionRow& row) {
      auto* item = new QTreeWidgetItem(jvConexiones);
      item->setIcon(kImage, row.activa ? active : inactive);
      item->setText(kId, QString::number(row.id));
      item->setText(kNombre, QString::fromStdString(row.descripcion));
      item->setText(kIp, QString::fromStdString(row.ip));
      item->setText(kRuta, QString::fromStdString(row.bdPath));
    });
  } catch (const std::exception& error) {
    data_.WriteLog(LogLevel::Error, kLogInterface, kLogSystem,
                   std::string("TFOvistoInterface::MostrarConexiones ") + fb::MessageOf(error));
  }
  jvConexiones->setUpdatesEnabled(true);
  UpdateActions();
}

// --- Log list -----------------------------------------------------------------------------

void TFOvistoInterface::MostrarLog() {
  try {
    logModel_->Refresh();
    // Scrolls to the last row, and only when there are rows.
    if (logModel_->rowCount() > 0) lvLog->scrollToBottom();
  } catch (...) {
    // The list shows what it had.
  }
}

void TFOvistoInterface::ChangeLogChangeNotify() {
  // A rotated or re-created file is watched again under its name.
  const QString file = QString::fromStdString(data_.LogFilePath().string());
  // A path the watcher dropped after the file was removed or replaced is added back.
  if (!ChangeLog->files().contains(file)) ChangeLog->addPath(file);
  // While hidden, no refresh is made; showEvent catches up through MostrarLog.
  if (!isVisible()) return;
  try {
    // Unlike MostrarLog, scrolling here depends on Refresh returning true as well as on the model
    // having rows.
    if (logModel_->Refresh() && logModel_->rowCount() > 0) lvLog->scrollToBottom();
  } catch (...) {
    // The next change tries again.
  }
}

}  // namespace ovisto::console
