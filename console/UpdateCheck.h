#pragma once

// The console's update search, installed in its data module (TOvistoData::SetUpdateSearch):
// silent at the first timer tick that finds the system database, interactive from the main
// window's "Buscar actualización" and the about window's "Actualizar".
//
//   TUpdateSearch search(data, {programFolder, data.Outside().caFile});
//   data.SetUpdateSearch([&search](bool silent) { search.CheckForUpdates(silent); });
//
// A search logs "Buscando actualizaciones...", shows the updater (ShowUpdater) and, when an
// installer was downloaded, starts it and asks the application to end; otherwise it logs
// "Búsqueda de actualizaciones finalizada.". Any failure is logged as "Error buscando
// actualización: <message>" and the program goes on (also an installer that does not start:
// the program then does not end).
//
// Window thread only; the data module must outlive the search. The client of the update
// service is made on the first search and kept for later ones.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "console/InstallerLaunch.h"
#include "console/UpdateServiceClient.h"
#include "console/UpdaterWindow.h"

class QWidget;

namespace ovisto::console {

class TOvistoData;

// What the search does with a downloaded installer: start it (StartInstaller by default) and
// then end the program (the application's quit, once control returns to its event loop).
struct UpdateHandOver {
  std::function<bool(const std::filesystem::path& installer, std::string& failure)> start =
      StartInstaller;
  std::function<void()> quit;  // empty: the application's quit, queued
};

// Makes the updater window for `entry` and runs it: silent, shown only when the hidden
// pre-check found a newer version and the operator chose to download it; otherwise shown at
// once. The saved installer's path, or "0" when nothing was downloaded.
std::string ShowUpdater(TdmTOLUClient& client, const ProgramEntry& entry, bool silent,
                        QWidget* parent = nullptr);

class TUpdateSearch {
 public:
  TUpdateSearch(TOvistoData& data, UpdateServiceSettings settings, UpdateHandOver handOver = {});
  ~TUpdateSearch();

  void CheckForUpdates(bool silent);
  // The update service's client; null before the first search that reached it.
  TdmTOLUClient* Client() const { return client_.get(); }

 private:
  TOvistoData& data_;
  const UpdateServiceSettings settings_;
  UpdateHandOver handOver_;
  std::unique_ptr<TdmTOLUClient> client_;
};

// The folder of the running program (where "tolu.ini" lies).
std::filesystem::path ProgramFolder();

}  // namespace ovisto::console
