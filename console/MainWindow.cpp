#include "console/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "console/DataModule.h"

namespace ovisto::console {

namespace {

QAction* NewAction(QObject* owner, const char* name, const QString& caption) {
  auto* action = new QAction(caption, owner);
  action->setObjectName(name);
  action->setEnabled(false);  // until the first poll
  return action;
}

QLabel* NewPanel(QStatusBar* bar, const QString& text) {
  auto* panel = new QLabel(text, bar);
  panel->setFixedWidth(200);
  bar->addWidget(panel);
  return panel;
}

}  // namespace

TFOvistoInterface::TFOvistoInterface(TOvistoData& dataModule, QWidget* parent)
    : QMainWindow(parent), data_(dataModule) {
  setObjectName("FOvistoInterface");
  setWindowTitle("Ovisto");
  setMinimumSize(925, 400);

  ac16IniciarServer = NewAction(this, "ac16IniciarServer", "&Iniciar");
  ac16DetenerServer = NewAction(this, "ac16DetenerServer", "&Detener");
  ac16ReIniciarServer = NewAction(this, "ac16ReIniciarServer", "&Reiniciar");
  ac32Iniciar = NewAction(this, "ac32Iniciar", " &Iniciar servicio    ");
  as32Detener = NewAction(this, "as32Detener", " &Parar servicio    ");
  ac32Reiniciar = NewAction(this, "ac32Reiniciar", " &Reiniciar servicio    ");

  QMenu* menu = menuBar()->addMenu("  &Ovisto  ");
  menu->addAction(ac16IniciarServer);
  menu->addAction(ac16DetenerServer);
  menu->addAction(ac16ReIniciarServer);
  QToolBar* tools = addToolBar("tbAccionesServicio");
  tools->setObjectName("tbAccionesServicio");
  tools->addAction(ac32Iniciar);
  tools->addAction(as32Detener);
  tools->addAction(ac32Reiniciar);

  clockPanel_ = NewPanel(statusBar(), QString());
  statePanel_ = NewPanel(statusBar(), "Comprobando estado del servicio...");

  ServiceWatchHooks hooks;
  hooks.showState = [this](const std::string& text) {
    statePanel_->setText(QString::fromStdString(text));
  };
  hooks.setInterval = [this](int milliseconds) { TimerStatusControl->setInterval(milliseconds); };
  hooks.processEvents = [] { QApplication::processEvents(); };
  hooks.configuredPort = [&dataModule] { return ReadServerPuerto(dataModule.OvistoConfig()); };
  watch_ =
      std::make_unique<TServiceWatch>(dataModule.ServiceControl(), dataModule, std::move(hooks));

  for (QAction* start : {ac16IniciarServer, ac32Iniciar})
    connect(start, &QAction::triggered, this, [this] { watch_->acIniciarServerExecute(); });
  for (QAction* stop : {ac16DetenerServer, as32Detener})
    connect(stop, &QAction::triggered, this, [this] { watch_->acDetenerServerExecute(); });
  for (QAction* restart : {ac16ReIniciarServer, ac32Reiniciar})
    connect(restart, &QAction::triggered, this, [this] { watch_->acReIniciarServerExecute(); });

  TimerStatusControl = new QTimer(this);
  TimerStatusControl->setObjectName("TimerStatusControl");
  TimerStatusControl->setInterval(TServiceWatch::kSlowInterval);
  connect(TimerStatusControl, &QTimer::timeout, this, &TFOvistoInterface::TimerStatusControlTimer);
  TimerStatusControl->start();

  TimerActualizacion = new QTimer(this);
  TimerActualizacion->setObjectName("TimerActualizacion");
  TimerActualizacion->setInterval(5000);
  connect(TimerActualizacion, &QTimer::timeout, this, &TFOvistoInterface::TimerActualizacionTimer);
  TimerActualizacion->start();
}

TFOvistoInterface::~TFOvistoInterface() = default;

void TFOvistoInterface::UpdateServiceActions() {
  for (QAction* start : {ac16IniciarServer, ac32Iniciar})
    start->setEnabled(watch_->acIniciarServerUpdate());
  for (QAction* stop : {ac16DetenerServer, as32Detener})
    stop->setEnabled(watch_->acDetenerServerUpdate());
  for (QAction* restart : {ac16ReIniciarServer, ac32Reiniciar})
    restart->setEnabled(watch_->acReIniciarServerUpdate());
}

void TFOvistoInterface::TimerStatusControlTimer() {
  watch_->TimerStatusControlTimer();
  UpdateServiceActions();
}

void TFOvistoInterface::TimerActualizacionTimer() {
  try {
    if (data_.SystemDatabaseName().empty()) {
      noSystemDatabase_ = true;
      data_.WriteLog(LogLevel::Warning, kLogSystem, kLogNone, "No existe base de datos de sistema");
    } else if (data_.BDOvistoSIS().IsConnected()) {
      TimerActualizacion->stop();  // the system database is there: nothing more to retry
    } else if (!data_.FOpenBDOvisto()) {
      noSystemDatabase_ = true;
    }
    QApplication::processEvents();
  } catch (...) {
    // A failed tick is tried again at the next one.
  }
}

void TFOvistoInterface::BringToFront() {
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
  if (QWidget* dialog = QApplication::activeModalWidget(); dialog != nullptr && dialog != this) {
    dialog->raise();
    dialog->activateWindow();
  }
}

}  // namespace ovisto::console
