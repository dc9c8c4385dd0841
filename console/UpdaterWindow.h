#pragma once

#include <QDialog>
#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "shared/version/Version.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QProgressBar;
class QToolButton;
class QTreeWidget;

namespace ovisto {
class TActualizacion;
class TPrograma;
}  // namespace ovisto

namespace ovisto::console {

class TdmTOLUClient;

// The program the updater looks for: its code at the update service, the installed version and
// the number under which the installation is known there (0: none).
struct ProgramEntry {
  std::string programCode;
  TVersion installedVersion;
  std::int32_t customerNumber = 0;
};

// "<value>  <unit>" of a transfer's speed after `seconds` whole seconds: bytes/s below 1024
// bytes a second, KB/s from 1024, MB/s above 1048576, two decimals ("1.46  KB/s"); empty
// while no whole second has passed.
QString SpeedText(std::int64_t bytes, std::int64_t seconds);

// The updater window (644 x 358, "Actualizaciones Corvane Software"): a status list ("Hora",
// "Estado") where every step of a check shows, and while an installer downloads a row with its
// progress, speed and a cancel button. Showing the window starts a check
// (BuscarActualizaciones), and so does every return to the program from another one while the
// window shows and no check runs (from an empty list); the window's own question does not
// count as leaving. Closing is refused while a check runs. A successful
// download closes the window with Accepted and leaves the installer's path in the result path.
//
// The installer comes from the update service's host only, over https with its certificate
// verified (DownloadOptions); the update's digest, when given, is checked before it is kept.
//
// Window thread only. The checks block it while they talk to the update service (bounded by
// the client's time-outs) and let it process its events during a download. The client, the
// result path and the entry must outlive the window.
class TFActualizar : public QDialog {
 public:
  TFActualizar(QWidget* parent, TdmTOLUClient& client, std::string& resultPath,
               const ProgramEntry& entry, bool silent);
  ~TFActualizar() override;

  // The silent pre-check on the hidden window: true when a newer version is offered and the
  // operator chose to download it. Failures of the service are status lines (false); other
  // failures (an answer value that does not convert) raise.
  bool HayActualizacion(const ProgramEntry& entry);
  // The check shown in the window, with the question (not silent) and the download.
  void BuscarActualizaciones(const ProgramEntry& entry);
  // Asks with TFYesNoDialog; 6 means download.
  int PreguntarDescarga(const TActualizacion& update, const QString& question,
                        const QString& caption);
  // A status line: picture 0 information, 1 failure, 4 newer version, 5 download (adds the
  // progress row), -1 a continuation line without picture and time.
  void AddLineaEstado(const std::string& text, int picture);

  bool Busy() const { return busy_; }
  const std::string& HostName() const { return hostName_; }
  const std::string& SystemDescriptionText() const { return systemDescription_; }

  QFrame* pnTitulo;
  QLabel* Titulo;
  QTreeWidget* lvStatus;
  QCheckBox* cbCheckOnStart;
  QAction* acCancelar;
  // The progress row's controls while a download runs (null otherwise).
  QProgressBar* ProgressBar() const { return progress_; }
  QLabel* SpeedLabel() const { return speed_; }
  QToolButton* CancelButton() const { return cancel_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;  // FormCloseQuery
  void reject() override;

 private:
  struct Check;
  QString QuestionText(const TPrograma& programa, const TVersion& available) const;
  TActualizacion& AddUpdate(TPrograma& programa, const std::string& answer);
  void Download(TActualizacion& update, const std::string& url);
  void WorkBegin();
  void Work(std::int64_t received, std::int64_t expected);
  void WorkEnd();
  void acCancelarExecute();
  void RemoveProgressRow();
  void FormActivate();

  TdmTOLUClient& client_;
  std::string& resultPath_;
  const ProgramEntry& entry_;
  const bool silent_;
  bool busy_ = false;
  bool checkQueued_ = false;
  TActualizacion* current_ = nullptr;
  std::string hostName_;
  std::string systemDescription_;
  std::chrono::steady_clock::time_point downloadStart_;
  bool downloading_ = false;
  int progressRow_ = -1;
  std::int64_t progressScale_ = 1;
  QProgressBar* progress_ = nullptr;
  QLabel* speed_ = nullptr;
  QToolButton* cancel_ = nullptr;
};

}  // namespace ovisto::console
