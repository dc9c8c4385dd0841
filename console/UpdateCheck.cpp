/*
 * Runs the console's update search. CheckForUpdates makes the service client on its first use,
 * then runs ShowUpdater with the product's code and version. ShowUpdater runs the updater dialog,
 * which writes the saved installer's path into a string it holds by reference. When that path
 * names a regular file, the search passes it to handOver_.start, then calls handOver_.quit.
 * ProgramFolder finds the folder of the running executable.
 */
#include "console/UpdateCheck.h"

#include <QCoreApplication>
#include <stdexcept>
#include <system_error>

#include "console/DataModule.h"

namespace ovisto::console {

std::string ShowUpdater(TdmTOLUClient& client, const ProgramEntry& entry, bool silent,
                        QWidget* parent) {
  // "0" stays here unless the dialog stores the path of a downloaded installer through its
  // reference.
  std::string resultPath = "0";
  TFActualizar window(parent, client, resultPath, entry, silent);
  // In silent mode the hidden pre-check runs first, and the dialog is shown only when it returns
  // true.
  if (!silent || window.HayActualizacion(entry)) window.exec();
  return resultPath;
}

TUpdateSearch::TUpdateSearch(TOvistoData& data, UpdateServiceSettings settings,
                             UpdateHandOver handOver)
    : data_(data), settings_(std::move(settings)), handOver_(std::move(handOver)) {
  if (!handOver_.quit) {
    handOver_.quit = [] {
      // The quit is queued, so it runs only after the search has returned to the event loop.
      QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                Qt::QueuedConnection);
    };
  }
}

TUpdateSearch::~TUpdateSearch() = default;

void TUpdateSearch::CheckForUpdates(bool silent) {
  const auto log = [this](const std::string& text) {
    data_.WriteLog(LogLevel::Information, kLogSystem, kLogNone, text);
  };
  try {
    log("Buscando actualizaciones...");
    // Without a system database name, nothing is searched and only the end line is logged.
    if (!data_.SystemDatabaseName().empty()) {
      if (!client_) client_ = std::make_unique<TdmTOLUClient>(settings_);
      const ProgramEntry entry{data_.ProductCode(), data_.productVersion, 0};
      const std::string path = ShowUpdater(*client_, entry, silent);
      std::error_code error;
      // A path that is not a regular file, or that cannot be examined (error set), counts as no
      // installer.
      if (path != "0" && std::filesystem::is_regular_file(path, error)) {
        std::string failure;
        // A failed start becomes an exception so that it is logged and quit is skipped.
        if (!handOver_.start(path, failure)) throw std::runtime_error(failure);
        handOver_.quit();
        return;
      }
    }
    log("Búsqueda de actualizaciones finalizada.");
  } catch (const std::exception& failure) {
    log(std::string("Error buscando actualización: ") + failure.what());
  }
}

std::filesystem::path ProgramFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // When /proc/self/exe cannot be read, the current directory is used instead.
  return error ? std::filesystem::current_path(error) : program.parent_path();
}

}  // namespace ovisto::console
