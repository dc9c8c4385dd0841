// The first main window: the service's state in the status bar, the commands it enables, the
// retry of the system database and the activation by a later copy.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include "console/DataModule.h"
#include "console/MainWindow.h"
#include "tests/console/ConsoleTestSupport.h"
#include "tests/support/LogReader.h"
#include "tests/support/TestDatabase.h"

namespace ovisto::console {
namespace {

class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest() {
    auto service = std::make_unique<testing::FakeService>();
    service_ = service.get();
    TOvistoData::Options options;
    options.paths = &folders_.Paths();
    options.serviceController = std::move(service);
    options.admin = ovisto::testing::LocalServerSettings();
    data_ = std::make_unique<TOvistoData>(std::move(options));
    window_ = std::make_unique<TFOvistoInterface>(*data_);
  }

  testing::TestFolders folders_;
  testing::FakeService* service_ = nullptr;
  std::unique_ptr<TOvistoData> data_;
  std::unique_ptr<TFOvistoInterface> window_;
};

TEST_F(MainWindowTest, ThePollShowsTheStateAndEnablesTheCommands) {
  EXPECT_EQ(window_->windowTitle(), "Ovisto");
  EXPECT_EQ(window_->StatusPanel(1)->text(), "Comprobando estado del servicio...");
  EXPECT_EQ(window_->TimerStatusControl->interval(), 10000);
  for (QAction* action : {window_->ac16IniciarServer, window_->ac32Iniciar,
                          window_->ac16DetenerServer, window_->as32Detener})
    EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();

  service_->Set(svcmgr::ServiceState::Running);
  window_->TimerStatusControlTimer();
  EXPECT_EQ(window_->StatusPanel(1)->text(), "Estado del servicio: Activo en el puerto 8086");
  EXPECT_EQ(window_->TimerStatusControl->interval(), 2000);
  EXPECT_FALSE(window_->ac32Iniciar->isEnabled());
  EXPECT_TRUE(window_->as32Detener->isEnabled());
  EXPECT_TRUE(window_->ac16ReIniciarServer->isEnabled());

  window_->as32Detener->trigger();
  window_->ServiceWatch().WaitForCommands();
  EXPECT_EQ(service_->Stops(), 1);
  service_->Set(svcmgr::ServiceState::Stopped);
  window_->TimerStatusControlTimer();
  EXPECT_EQ(window_->StatusPanel(1)->text(), "Estado del servicio: Detenido");
  EXPECT_TRUE(window_->ac16IniciarServer->isEnabled());
  EXPECT_EQ(service_->Starts(), 0) << "stopped by the operator: left stopped";

  window_->resize(925, 400);
  window_->show();
  std::filesystem::create_directories(OVISTO_SCREENSHOT_DIR);
  window_->grab().save(QString(OVISTO_SCREENSHOT_DIR) + "/main-window.png");
}

TEST_F(MainWindowTest, TheFiveSecondTimerOpensTheSystemDatabaseOnceItExists) {
  window_->TimerActualizacionTimer();
  EXPECT_TRUE(window_->NoSystemDatabase());
  EXPECT_TRUE(window_->TimerActualizacion->isActive());

  ovisto::testing::TempDbFolder folder;
  ovisto::testing::CreateTestDatabase(
      folder, "OVISTO.SISTEMA.FDB",
      "CREATE TABLE CONFIG (SECTION VARCHAR(150) NOT NULL, OPTIONNAME VARCHAR(150) NOT NULL, "
      "OPTIONVALUE VARCHAR(500));");
  data_->Ini().WriteString("Sistema", "RutaBDSistema", folder.Path());
  window_->TimerActualizacionTimer();
  EXPECT_TRUE(data_->BDOvistoSIS().IsConnected());
  window_->TimerActualizacionTimer();
  EXPECT_FALSE(window_->TimerActualizacion->isActive()) << "nothing more to retry";
}

TEST_F(MainWindowTest, ALaterCopyBringsBackAMinimisedWindow) {
  window_->showMinimized();
  testing::ProcessEventsUntil([&] { return window_->isMinimized(); });
  window_->BringToFront();
  EXPECT_TRUE(testing::ProcessEventsUntil([&] { return !window_->isMinimized(); }));
  EXPECT_TRUE(window_->isVisible());
  window_->hide();
  window_->BringToFront();
  EXPECT_TRUE(window_->isVisible()) << "a window hidden in the notification area is shown";
}

}  // namespace
}  // namespace ovisto::console
