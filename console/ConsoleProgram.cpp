#include "console/ConsoleProgram.h"

#include <exception>

#include "console/ConsoleApplication.h"
#include "console/DataModule.h"
#include "console/MainWindow.h"
#include "console/SingleInstance.h"

namespace ovisto::console {

int RunOvistoGui(int argc, char** argv) {
  TSingleInstance instance;
  if (!instance.Acquire()) {
    instance.ActivateRunningCopy();
    return 0;
  }
  TOvistoApplication application(argc, argv);
  try {
    TOvistoData data(TOvistoData::Options{});
    TFOvistoInterface mainWindow(data);
    // The service's configuration is read once at start-up (port, debug switch).
    data.OpenConfig();
    instance.Listen([&mainWindow] { mainWindow.BringToFront(); });
    mainWindow.showMaximized();
    application.exec();
  } catch (const std::exception& error) {
    TOvistoApplication::ShowException(QString::fromUtf8(error.what()));
  } catch (...) {
    TOvistoApplication::ShowException(QString());
  }
  return 0;
}

}  // namespace ovisto::console
