#include "console/ConsoleProgram.h"

#include <exception>

#include "console/ConfigDialog.h"
#include "console/ConnectionWindow.h"
#include "console/ConsoleApplication.h"
#include "console/ConsoleIcons.h"
#include "console/DataModule.h"
#include "console/MainWindow.h"
#include "console/ProfileWindow.h"
#include "console/SessionEnd.h"
#include "console/SingleInstance.h"
#include "console/UpdateCheck.h"
#include "console/UserWindow.h"

namespace ovisto::console {
namespace {

// The system-database editors the main window's commands open, each modal and freed on close.
ConsoleEditors SystemDatabaseEditors(TOvistoData& data) {
  return {
      [&data](QWidget* parent, TConexionBD* conexion) {
        TFConexion editor(data, conexion, parent);
        editor.exec();
      },
      [&data](QWidget* parent) {
        TFMantenUsuarios window(data, parent);
        window.exec();
      },
      [&data](QWidget* parent) {
        TFMantenPerfiles window(data, parent);
        window.exec();
      },
  };
}

}  // namespace

int RunOvistoGui(int argc, char** argv) {
  TSingleInstance instance;
  if (!instance.Acquire()) {
    instance.ActivateRunningCopy();
    return 0;
  }
  TOvistoApplication application(argc, argv);
  // Hidden in the notification area the window is not "closed": only "Salir" ends the program.
  TOvistoApplication::setQuitOnLastWindowClosed(false);
  TOvistoApplication::setWindowIcon(ApplicationIcon());
  // Before the data module: the end of the desktop session must reach the program itself.
  TSessionEnd sessionEnd([&application] {
    QMetaObject::invokeMethod(&application, &QApplication::quit, Qt::QueuedConnection);
  });
  try {
    TOvistoData data(TOvistoData::Options{});
    // Before the windows: the update commands are enabled only once a search is installed.
    TUpdateSearch updateSearch(data, UpdateServiceSettings{ProgramFolder(), data.Outside().caFile});
    data.SetUpdateSearch([&updateSearch](bool silent) { updateSearch.CheckForUpdates(silent); });
    TFOvistoInterface mainWindow(data);
    mainWindow.SetEditors(SystemDatabaseEditors(data));
    sessionEnd.SetEnd([&mainWindow] { mainWindow.EndSession(); });
    // Never shown: it reads the service's configuration and looks up the public address once
    // at start-up.
    TFOvistoConfig startupConfig(data);
    instance.Listen([&mainWindow] { mainWindow.BringToFront(); });
    mainWindow.ShowAtStart();
    application.exec();
  } catch (const std::exception& error) {
    TOvistoApplication::ShowException(QString::fromUtf8(error.what()));
  } catch (...) {
    TOvistoApplication::ShowException(QString());
  }
  return 0;
}

}  // namespace ovisto::console
