// The main window: the service's state and the commands it enables, the 5-second timer with the
// system database and the update search, the connection list and its deletion flow, the live
// log list, closing, "Salir" and the window's placement.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <fstream>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "console/DataModule.h"
#include "console/LogListModel.h"
#include "console/LoginDialog.h"
#include "console/MainWindow.h"
#include "platform/rtl/IniFile.h"
#include "shared/business/DatabaseConnection.h"
#include "tests/console/ConsoleTestSupport.h"
#include "tests/support/LogReader.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSystemDb.h"
#include "tests/support/erp/ErpFixture.h"

namespace ovisto::console {
namespace {

using Answers = std::vector<QMessageBox::StandardButton>;

class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest() {
    // The module is made with no system database folder. `service_` receives the fake that the
    // module owns.
    data_ = testing::MakeDataModule(folders_, &service_);
    window_ = std::make_unique<TFOvistoInterface>(*data_);
  }

  testing::TestFolders folders_;
  testing::FakeService* service_ = nullptr;
  std::unique_ptr<TOvistoData> data_;
  std::unique_ptr<TFOvistoInterface> window_;
};

TEST_F(MainWindowTest, ThePollShowsTheStateAndEnablesTheCommands) {
  EXPECT_EQ(window_->windowTitle(), "Ovisto");
  // Before the first poll, the status panel shows the checking text and every start or stop
  // command is off. The status timer runs every 10,000 ms.
  EXPECT_EQ(window_->StatusPanel(1)->text(), "Comprobando estado del servicio...");
  EXPECT_TRUE(window_->StatusPanel(0)->text().contains(
      QRegularExpression(R"(^\d\d/\d\d/\d{4} - \d\d:\d\d:\d\d$)")))
      << window_->StatusPanel(0)->text().toStdString();
  EXPECT_EQ(window_->TimerStatusControl->interval(), 10000);
  for (QAction* action : {window_->ac16IniciarServer, window_->ac32Iniciar,
                          window_->ac16DetenerServer, window_->as32Detener})
    EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();

  service_->Set(svcmgr::ServiceState::Running);
  // A poll that sees Running sets the status text, shortens the timer to 2,000 ms, and enables
  // stop and restart.
  window_->TimerStatusControlTimer();
  EXPECT_EQ(window_->StatusPanel(1)->text(), "Estado del servicio: Activo en el puerto 8086");
  EXPECT_EQ(window_->TimerStatusControl->interval(), 2000);
  EXPECT_FALSE(window_->ac32Iniciar->isEnabled());
  EXPECT_TRUE(window_->as32Detener->isEnabled());
  EXPECT_TRUE(window_->ac16ReIniciarServer->isEnabled());

  window_->as32Detener->trigger();
  // The stop command runs through ServiceWatch. WaitForCommands is needed so that the count of
  // stops is final before it is checked.
  window_->ServiceWatch().WaitForCommands();
  EXPECT_EQ(service_->Stops(), 1);
  service_->Set(svcmgr::ServiceState::Stopped);
  window_->TimerStatusControlTimer();
  EXPECT_EQ(window_->StatusPanel(1)->text(), "Estado del servicio: Detenido");
  EXPECT_TRUE(window_->ac16IniciarServer->isEnabled());
  // The service was stopped by the operator, so a poll that finds it Stopped must not start it
  // again.
  EXPECT_EQ(service_->Starts(), 0) << "stopped by the operator: left stopped";
}

TEST_F(MainWindowTest, TheFiveSecondTimerKeepsOpeningTheDatabaseAfterAnUpdateSearch) {
  std::vector<bool> searches;
  data_->SetUpdateSearch([&](bool silent) { searches.push_back(silent); });
  // UpdateActions is called after the update search is installed. This makes the update command
  // reflect that search.
  window_->UpdateActions();
  // With no system database, the tick marks it missing and keeps the configuration commands off.
  window_->TimerActualizacionTimer();
  EXPECT_TRUE(window_->NoSystemDatabase());
  EXPECT_FALSE(window_->ac16Configuracion->isEnabled());
  EXPECT_FALSE(window_->Action12->isEnabled());

  // The operator looks for updates before the service made the system database.
  ASSERT_TRUE(window_->ac16Actualizacion->isEnabled());
  window_->ac16Actualizacion->trigger();
  // A search started by the operator passes silent = false. The timer stays active because the
  // database still has to be opened.
  EXPECT_EQ(searches, std::vector<bool>{false});
  EXPECT_TRUE(window_->TimerActualizacion->isActive()) << "the database is still to be opened";

  ovisto::testing::TempDbFolder folder;
  ovisto::testing::CreateTestDatabase(
      folder, "OVISTO.SISTEMA.FDB",
      "CREATE TABLE CONFIG (SECTION VARCHAR(150) NOT NULL, OPTIONNAME VARCHAR(150) NOT NULL, "
      "OPTIONVALUE VARCHAR(500));\n"
      "INSERT INTO CONFIG VALUES ('Server', 'Puerto', '8123');");
  data_->Ini().WriteString("Sistema", "RutaBDSistema", folder.Path());
  // The next tick reads the new folder from the ini, opens the database and reads its
  // configuration.
  window_->TimerActualizacionTimer();
  EXPECT_TRUE(data_->BDOvistoSIS().IsConnected());
  EXPECT_FALSE(window_->NoSystemDatabase()) << "cleared once the database opens";
  EXPECT_TRUE(window_->ac16Configuracion->isEnabled());
  EXPECT_EQ(ReadServerPuerto(data_->OvistoConfig()), 8123) << "its settings are read";
  window_->TimerActualizacionTimer();
  // Once the database is open and a search has already run, the tick stops the timer. The
  // operator's earlier search means no silent search is added.
  EXPECT_FALSE(window_->TimerActualizacion->isActive()) << "nothing more to retry";
  EXPECT_EQ(searches, std::vector<bool>{false}) << "no silent search after the operator's";
}

TEST_F(MainWindowTest, TheFirstTickWithTheDatabaseLooksForUpdatesSilentlyOnce) {
  EXPECT_FALSE(window_->ac16Actualizacion->isEnabled()) << "no update search installed";
  ovisto::testing::TempDbFolder folder;
  ovisto::testing::CreateTestDatabase(
      folder, "OVISTO.SISTEMA.FDB",
      "CREATE TABLE CONFIG (SECTION VARCHAR(150) NOT NULL, OPTIONNAME VARCHAR(150) NOT NULL, "
      "OPTIONVALUE VARCHAR(500));");
  // Here the module is given the database folder from the start, so the first tick already finds
  // it.
  const auto data = testing::MakeDataModule(folders_, nullptr, folder.Path());
  TFOvistoInterface window(*data);
  std::vector<bool> searches;
  data->SetUpdateSearch([&](bool silent) { searches.push_back(silent); });
  window.TimerActualizacionTimer();
  window.TimerActualizacionTimer();
  // Of the two ticks, only the first searches, and it does so silently (true). The second finds
  // nothing more to do and stops the timer.
  EXPECT_EQ(searches, std::vector<bool>{true});
  EXPECT_FALSE(window.TimerActualizacion->isActive());
}

TEST_F(MainWindowTest, ClosingHidesOrMinimisesAndOnlySalirEnds) {
  int quits = 0;
  // SetQuit replaces whatever ends the program, so the test can count quits instead.
  window_->SetQuit([&] { ++quits; });
  window_->show();
  window_->setWindowState(Qt::WindowNoState);
  window_->setGeometry(40, 30, 1000, 600);
  testing::ProcessEventsUntil([&] { return window_->width() == 1000; });
  // Closing hides the window into the notification area when there is one; otherwise it minimises
  // the window. It never quits.
  window_->close();
  testing::ProcessEventsUntil([&] { return window_->isMinimized() || !window_->isVisible(); });
  if (window_->UsesTray()) {
    EXPECT_FALSE(window_->isVisible());
  } else {
    EXPECT_TRUE(window_->isMinimized()) << "no notification area: minimised, not gone";
  }
  EXPECT_EQ(quits, 0);

  // Closing saves the window's placement, including the sizes of both panels, to
  // form_positions.ini under the data root. WindowState 0 is the normal state.
  const rtl::IniFile placement(folders_.Root() / "form_positions.ini");
  EXPECT_EQ(placement.ReadInteger("FOvistoInterface", "Width", 0), 1000);
  EXPECT_EQ(placement.ReadInteger("FOvistoInterface", "Height", 0), 600);
  EXPECT_EQ(placement.ReadInteger("FOvistoInterface", "WindowState", -1), 0);
  EXPECT_GT(placement.ReadInteger("FOvistoInterface", "pnLogs.Height", 0), 0);
  EXPECT_GT(placement.ReadInteger("FOvistoInterface", "pnIncidencias.Width", 0), 0);

  window_->JvTrayIcon1Click();
  EXPECT_TRUE(window_->isVisible());
  // Salir is the only command that quits. It calls the quit function once and closes the window.
  window_->ac16Salir->trigger();
  EXPECT_EQ(quits, 1);
  EXPECT_FALSE(window_->isVisible()) << "Salir closes the window";

  // The next start finds the window where it was left.
  TFOvistoInterface next(*data_);
  // A second window reads the saved placement at start. It opens at 1000×600 and not maximised.
  next.ShowAtStart();
  EXPECT_FALSE(next.isMaximized());
  EXPECT_EQ(next.size(), QSize(1000, 600));
}

TEST_F(MainWindowTest, TheFirstStartIsMaximised) {
  // In fresh folders no placement has been saved yet, so the first start maximises the window.
  window_->ShowAtStart();
  EXPECT_TRUE(window_->isMaximized());
}

TEST_F(MainWindowTest, TheLogListFollowsTheFileWhileShown) {
  TLogListModel& model = window_->LogModel();
  window_->show();
  const int before = model.rowCount();
  // A comma in the text becomes a space, an empty origin shows as "-", and Warning is level 1.
  data_->WriteLog(LogLevel::Warning, "Sistema", "", "uno, con coma");
  ASSERT_TRUE(testing::ProcessEventsUntil([&] { return model.rowCount() == before + 1; }));
  const LogRow row = model.Row(before);
  EXPECT_EQ(row.message, "uno  con coma");
  EXPECT_EQ(row.origin, "-");
  EXPECT_EQ(row.level, 1);

  window_->hide();
  data_->WriteLog(LogLevel::Information, "Sistema", "-", "mientras está oculta");
  // 1,200 ms of events pass, and the hidden window must read no new record during them.
  testing::ProcessEventsUntil([] { return false; }, std::chrono::milliseconds(1200));
  EXPECT_EQ(model.rowCount(), before + 1) << "a hidden window reads nothing";
  // Showing the window from the tray reads the list at once, without waiting for an event loop.
  window_->JvTrayIcon1Click();
  EXPECT_EQ(model.rowCount(), before + 2) << "shown again: the list is read";
}

TEST_F(MainWindowTest, ALaterCopyBringsBackAMinimisedWindow) {
  window_->showMinimized();
  testing::ProcessEventsUntil([&] { return window_->isMinimized(); });
  // BringToFront restores a minimised window and shows one that is hidden.
  window_->BringToFront();
  EXPECT_TRUE(testing::ProcessEventsUntil([&] { return !window_->isMinimized(); }));
  EXPECT_TRUE(window_->isVisible());
  window_->hide();
  window_->BringToFront();
  EXPECT_TRUE(window_->isVisible()) << "a window hidden in the notification area is shown";
}

// The main window on a system database made by the service's own script, with three
// published connections: 1 to a copy of the ERP test database, 2 to a missing file, 3 on
// another server.
class MainWindowConnectionsTest : public ::testing::Test {
 protected:
  MainWindowConnectionsTest() {
    // The connections are written before the module is made, so it can read them when the window
    // is built.
    ResetConnections();
    data_ = testing::MakeDataModule(folders_, &service_, dbFolder_.Path() + "/data");
    window_ = std::make_unique<TFOvistoInterface>(*data_);
    // The tests poll by hand: a poll of the fake's state firing inside a dialog's event loop
    // (a slow login) would clear the list under them.
    for (QTimer* timer : {window_->TimerStatusControl, window_->TimerActualizacion}) timer->stop();
  }

  void ResetConnections() {
    // Links are removed before connections, and the CAJA profile is upserted, so each reset starts
    // from the same three rows. Connection 1 is active and points to the ERP copy. Connection 2 is
    // inactive, with an empty address and a missing file. Connection 3 is active and on another
    // server. CAJA is linked to 1 and 2.
    system_.Execute(
        "DELETE FROM PERF_CONEX;\n"
        "DELETE FROM CONEXION;\n"
        "UPDATE OR INSERT INTO PERFIL (PERFIL_, NOMBRE) VALUES ('CAJA', 'Caja') MATCHING "
        "(PERFIL_);\n"
        "INSERT INTO CONEXION VALUES (1, 'Tienda', " +
        ovisto::testing::SqlLiteral(erp_.Path()) +
        ", '127.0.0.1', 'S');\n"
        "INSERT INTO CONEXION VALUES (2, 'Almacén', " +
        ovisto::testing::SqlLiteral(dbFolder_.Path() + "/missing.fdb") +
        ", '', 'N');\n"
        "INSERT INTO CONEXION VALUES (3, 'Remota', '/srv/remota.fdb', '192.0.2.10', 'S');\n"
        "INSERT INTO PERF_CONEX VALUES ('CAJA', 1);\n"
        "INSERT INTO PERF_CONEX VALUES ('CAJA', 2);\n"
        "COMMIT;\n");
  }
  std::vector<std::string> Column(const std::string& sql) {
    std::vector<std::string> values;
    // Reads straight from the system database, not through the window, so tests can check what was
    // really deleted.
    for (const auto& row : ovisto::testing::QueryRows(data_->SystemDatabaseName(), sql))
      values.push_back(row[0]);
    return values;
  }
  std::vector<std::string> ListedIds() {
    std::vector<std::string> ids;
    // Column 1 holds the id; it is hidden in the list but still readable.
    for (int i = 0; i < window_->jvConexiones->topLevelItemCount(); ++i)
      ids.push_back(window_->jvConexiones->topLevelItem(i)->text(1).toStdString());
    return ids;
  }
  void Select(const std::string& id) {
    // Every row is unselected first. An id that matches no row, such as "", leaves nothing
    // selected.
    window_->jvConexiones->clearSelection();
    for (int i = 0; i < window_->jvConexiones->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = window_->jvConexiones->topLevelItem(i);
      if (item->text(1).toStdString() == id) item->setSelected(true);
    }
  }
  // Answers the ERP administrator's login once it shows: the password, or Cancelar.
  void AnswerLogin(std::optional<QString> password) {
    // The timer is parented to the window, so it is deleted with it even if no login ever shows.
    // It polls every 10 ms because the login opens inside acEliminarExecute's own loop. After the
    // first answer it stops and deletes itself. No password means Cancelar.
    auto* timer = new QTimer(window_.get());
    QObject::connect(timer, &QTimer::timeout, [timer, password] {
      auto* login = dynamic_cast<TFLogin*>(QApplication::activeModalWidget());
      if (login == nullptr || !login->isVisible()) return;
      timer->stop();
      timer->deleteLater();
      if (password) {
        login->EPassword->setText(*password);
        login->bbAceptar->click();
      } else {
        login->bbCancelar->click();
      }
    });
    timer->start(10);
  }

  ovisto::testing::TempDbFolder dbFolder_;
  ovisto::testing::TestSystemDb system_{dbFolder_};
  ovisto::testing::ErpFixture erp_;
  testing::TestFolders folders_;
  testing::FakeService* service_ = nullptr;
  std::unique_ptr<TOvistoData> data_;
  std::unique_ptr<TFOvistoInterface> window_;
};

TEST_F(MainWindowConnectionsTest, TheListShowsEveryConnectionAndTheCommandsFollowTheSelection) {
  QTreeWidget* list = window_->jvConexiones;
  ASSERT_EQ(ListedIds(), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_TRUE(list->isColumnHidden(1)) << "the id column is hidden";
  EXPECT_EQ(list->topLevelItem(1)->text(2), "Almacén");
  // An empty address is shown as the local server.
  EXPECT_EQ(list->topLevelItem(1)->text(3), "127.0.0.1") << "an empty IP is the local server";
  EXPECT_EQ(list->topLevelItem(2)->text(3), "192.0.2.10");
  EXPECT_EQ(list->topLevelItem(2)->text(4), "/srv/remota.fdb");
  // Icons are compared by cacheKey. Both active connections share one image, and the inactive one
  // has another.
  const qint64 active = list->topLevelItem(0)->icon(0).cacheKey();
  EXPECT_EQ(list->topLevelItem(2)->icon(0).cacheKey(), active);
  EXPECT_NE(list->topLevelItem(1)->icon(0).cacheKey(), active) << "inactive: the other image";

  // No editor installed yet: its commands stay off; deleting needs one selected row.
  EXPECT_FALSE(window_->ac32NuevaBD->isEnabled());
  EXPECT_FALSE(window_->ac32Usuarios->isEnabled());
  EXPECT_FALSE(window_->ac32EliminarBD->isEnabled());
  Select("2");
  EXPECT_TRUE(window_->ac32EliminarBD->isEnabled());
  EXPECT_FALSE(window_->ac32ModificarBD->isEnabled());

  std::vector<std::string> opened;
  ConsoleEditors editors;
  // The connection editor gets null for a new connection. When editing, it inserts connection 4,
  // so the check below can prove the list is refilled after the editor returns.
  editors.conexion = [&](QWidget* parent, TConexionBD* conexion) {
    EXPECT_EQ(parent, window_.get());
    opened.push_back(conexion == nullptr ? "nueva" : conexion->GetDescripcion());
    if (conexion != nullptr)
      system_.Execute("INSERT INTO CONEXION VALUES (4, 'Bar', '/srv/bar.fdb', '', 'S');\nCOMMIT;");
  };
  editors.usuarios = [&](QWidget*) { opened.push_back("usuarios"); };
  editors.perfiles = [&](QWidget*) { opened.push_back("perfiles"); };
  window_->SetEditors(editors);
  EXPECT_TRUE(window_->ac32ModificarBD->isEnabled());
  window_->ac32ModificarBD->trigger();
  EXPECT_EQ(ListedIds(), (std::vector<std::string>{"1", "2", "3", "4"})) << "refilled";
  window_->ac32NuevaBD->trigger();
  window_->Action8->trigger();
  window_->ac32Perfiles->trigger();
  // Action8 opens the users editor, as the recorded order shows.
  EXPECT_EQ(opened, (std::vector<std::string>{"Almacén", "nueva", "usuarios", "perfiles"}));

  // Stopped, the list is cleared; seen running again, it is filled.
  service_->Set(svcmgr::ServiceState::Stopped);
  // Failed is what the fake answers to control commands sent from here on. WaitForCommands lets
  // any such command finish before the list is checked.
  service_->Answer(svcmgr::ControlOutcome::Failed);
  window_->TimerStatusControlTimer();
  window_->ServiceWatch().WaitForCommands();
  // A poll that finds the service stopped empties the list, so delete has no row left to act on.
  EXPECT_TRUE(ListedIds().empty());
  EXPECT_FALSE(window_->ac32EliminarBD->isEnabled());
  service_->Set(svcmgr::ServiceState::Running);
  window_->TimerStatusControlTimer();
  EXPECT_EQ(ListedIds().size(), 4u);
}

TEST_F(MainWindowConnectionsTest, DeletingAConnectionAsksAsItsDatabaseAllows) {
  const QString failure = "Error eliminando la conexión seleccionada: \n";
  const QString anyway = "¿Desea eliminar la conexión a la base de datos de todas formas?";
  struct Case {
    const char* name;
    std::string id;                   // empty: nothing selected
    std::optional<QString> password;  // for the administrator's login
    Answers answers;
    std::vector<QString> boxes;  // texts; a text ending in "\n" is a prefix
    std::vector<std::string> remaining;
  };
  // A box text ending in "\n" is matched as a prefix, because the rest of it is the database
  // error. The remaining ids are both read from the database and shown in the list.
  const Case cases[] = {
      {"nothing selected",
       "",
       std::nullopt,
       {},
       {"Debe seleccionar una conexión para eliminar."},
       {"1", "2", "3"}},
      {"administrator's login, yes",
       "1",
       "Cl'ave-1",
       {QMessageBox::Yes},
       {"¿Desea eliminar la conexión seleccionada?"},
       {"2", "3"}},
      {"administrator's login, no",
       "1",
       "Cl'ave-1",
       {QMessageBox::No},
       {"¿Desea eliminar la conexión seleccionada?"},
       {"1", "2", "3"}},
      {"login cancelled",
       "1",
       std::nullopt,
       {},
       {failure + "Únicamete se permite el acceso al Administrador"},
       {"1", "2", "3"}},
      {"database file missing, yes",
       "2",
       std::nullopt,
       {QMessageBox::Ok, QMessageBox::Yes},
       {failure, anyway},
       {"1", "3"}},
      {"database file missing, no",
       "2",
       std::nullopt,
       {QMessageBox::Ok, QMessageBox::No},
       {failure, anyway},
       {"1", "2", "3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetConnections();
    window_->MostrarConexiones();
    Select(c.id);
    // Only connection 1's database opens, so only it asks for the administrator's login.
    // Connection 2's missing file fails before any login.
    if (c.id == "1") AnswerLogin(c.password);
    // The boxes are answered in order with the given buttons, and their texts and captions are
    // recorded.
    testing::MessageBoxAnswers boxes(c.answers);
    window_->acEliminarExecute();
    const auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), c.boxes.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
      if (c.boxes[i].endsWith("\n")) {
        EXPECT_TRUE(shown[i].text.startsWith(c.boxes[i])) << shown[i].text.toStdString();
      } else {
        EXPECT_EQ(shown[i].text, c.boxes[i]);
      }
    }
    if (!shown.empty()) {
      // The first box's caption is "Error" when its text starts with "Error"; otherwise it is
      // "Eliminar conexión".
      EXPECT_EQ(shown[0].caption, c.boxes[0].startsWith("Error") ? "Error" : "Eliminar conexión");
    }
    EXPECT_EQ(Column("SELECT ID_CONEX_ FROM CONEXION ORDER BY 1"), c.remaining);
    EXPECT_EQ(ListedIds(), c.remaining) << "the list shows what is left";
    // Only connections 1 and 2 had profile links. The links left must equal how many of those two
    // remain.
    const std::size_t links = Column("SELECT ID_CONEX_ FROM PERF_CONEX").size();
    EXPECT_EQ(links, static_cast<std::size_t>(std::count_if(
                         c.remaining.begin(), c.remaining.end(),
                         [](const std::string& id) { return id == "1" || id == "2"; })))
        << "the profiles' links go with the connection";
  }
}

TEST_F(MainWindowConnectionsTest, AConnectionGoneMeanwhileMayStillBeRemovedFromTheList) {
  // The connection is deleted behind the window's back, but the list still shows it until the
  // delete command runs.
  system_.Execute(
      "DELETE FROM PERF_CONEX WHERE ID_CONEX_ = 2;\n"
      "DELETE FROM CONEXION WHERE ID_CONEX_ = 2;\nCOMMIT;");
  Select("2");
  testing::MessageBoxAnswers boxes({QMessageBox::Yes});
  window_->acEliminarExecute();
  // When no database can be reached for the selected row, a single question is asked. Yes removes
  // the row from the list alone.
  EXPECT_EQ(boxes.Texts(),
            std::vector<QString>{"No se puede conectar con la base de datos. ¿Desea eliminar la "
                                 "conexión de igual forma?"});
  EXPECT_EQ(ListedIds(), (std::vector<std::string>{"1", "3"}));
}

TEST_F(MainWindowConnectionsTest, Screenshot) {
  service_->SetProgramPath(OVISTOSVC_PATH);
  service_->Set(svcmgr::ServiceState::Running);
  data_->SetUpdateSearch([](bool) {});
  ConsoleEditors editors;
  editors.conexion = [](QWidget*, TConexionBD*) {};
  editors.usuarios = [](QWidget*) {};
  editors.perfiles = [](QWidget*) {};
  window_->SetEditors(editors);
  // This window is built after the program path and Running state are set. It reads the service
  // version at construction, which is why lbAppName shows 3.0.0.4.
  TFOvistoInterface window(*data_);  // reads the service's version at construction
  window.SetEditors(editors);
  // One record of each level is written so that the log list shows every level picture.
  data_->WriteLog(LogLevel::Information, "Sistema", "-", "Iniciando servicio...");
  data_->WriteLog(LogLevel::Success, "ana", "1-Tienda", "Login correcto");
  data_->WriteLog(LogLevel::Information, "ana", "1-Tienda", "GetVentasFechas ");
  data_->WriteLog(LogLevel::Warning, "Sistema", "-",
                  "Servidor No-ip no actualizado.  Error badauth");
  data_->WriteLog(LogLevel::Error, "Interface", "Sistema",
                  "TFOvistoInterface::MostrarConexiones conexión perdida");
  window.resize(1100, 620);
  window.show();
  window.TimerStatusControlTimer();
  window.jvConexiones->topLevelItem(0)->setSelected(true);
  // The picture is saved only once the five records are listed and the log view is visible.
  testing::ProcessEventsUntil(
      [&] { return window.LogModel().rowCount() >= 5 && window.lvLog->isVisible(); });
  EXPECT_EQ(window.lbAppName->text(), "Ovisto v.3.0.0.4");
  EXPECT_TRUE(window.ac32EliminarBD->isEnabled());
  std::filesystem::create_directories(OVISTO_SCREENSHOT_DIR);
  window.grab().save(QString(OVISTO_SCREENSHOT_DIR) + "/main-window.png");
}

}  // namespace
}  // namespace ovisto::console
