/*
 * Runs the updater dialog and its checks. BuscarActualizaciones runs when the window is shown or
 * the application becomes active again; HayActualizacion is the hidden pre-check used in silent
 * mode. A check connects the client, loads the program's data and its newest update from comma
 * text, compares versions, asks the operator, and calls Download. Download fetches the installer
 * while a progress row in the status list shows its progress. A Check guard marks the window busy
 * for the whole check. AddLineaEstado adds each status line and processes events, so the window
 * paints and buttons respond while the blocking calls run.
 */
#include "console/UpdaterWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QShowEvent>
#include <QStyle>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <limits>

#include "console/CommaText.h"
#include "console/ConsoleIcons.h"
#include "console/HostInfo.h"
#include "console/ReleaseNotesDialog.h"
#include "console/UpdateServiceClient.h"
#include "console/WindowParts.h"
#include "shared/update/AvailableUpdate.h"
#include "shared/update/UpdateProgram.h"

namespace ovisto::console {
namespace {

constexpr const char* kCaption = "Actualizaciones Corvane Software";

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// These are the picture codes AddLineaEstado receives: 0 information, 1 error, 4 up arrow for the
// newest version, 5 down arrow for a download; any other code gives no icon.
QIcon StatusIcon(int picture, const QStyle& style) {
  switch (picture) {
    case 0: return style.standardIcon(QStyle::SP_MessageBoxInformation);
    case 1: return style.standardIcon(QStyle::SP_MessageBoxCritical);
    case 4: return style.standardIcon(QStyle::SP_ArrowUp);
    case 5: return style.standardIcon(QStyle::SP_ArrowDown);
    default: return {};
  }
}

TVersion VersionOf(const TActualizacion& update) {
  return TVersion(update.major, update.minor, update.release, update.build);
}

}  // namespace

QString SpeedText(std::int64_t bytes, std::int64_t seconds) {
  // During the first whole second the text is empty, and Work then leaves the label untouched.
  if (seconds <= 0) return {};
  const std::int64_t rate = bytes / seconds;
  double value = static_cast<double>(rate);
  QString unit = " bytes/s";
  // Example: 3000000 bytes in 2 s give a rate of 1500000, above 1048576, so the value is 1.43 in
  // MB/s; a rate of exactly 1048576 falls to KB/s as 1024.00.
  if (rate > 1048576) {
    value = static_cast<double>(rate) / 1048576.0;
    unit = " MB/s";
  } else if (rate >= 1024) {
    value = static_cast<double>(rate) / 1024.0;
    unit = " KB/s";
  }
  return QString::number(value, 'f', 2) + " " + unit;
}

// Marks the window busy and forgets the current update when a check ends, however it ends.
struct TFActualizar::Check {
  // Setting busy_ here makes FormActivate, closeEvent and reject hold off for as long as the check
  // runs.
  explicit Check(TFActualizar& window) : window_(window) { window_.busy_ = true; }
  ~Check() {
    // current_ points at an update owned by the check's local TPrograma, so it is cleared when the
    // check ends, on return or on an exception, and acCancelarExecute cannot reach a destroyed
    // update.
    window_.current_ = nullptr;
    window_.busy_ = false;
  }
  Check(const Check&) = delete;
  Check& operator=(const Check&) = delete;

 private:
  TFActualizar& window_;
};

TFActualizar::TFActualizar(QWidget* parent, TdmTOLUClient& client, std::string& resultPath,
                           const ProgramEntry& entry, bool silent)
    : QDialog(parent), client_(client), resultPath_(resultPath), entry_(entry), silent_(silent) {
  setWindowTitle(kCaption);
  setFixedSize(644, 358);
  QFont font("Tahoma");
  font.setPixelSize(11);
  setFont(font);

  pnTitulo = new QFrame(this);
  pnTitulo->setObjectName("pnTitulo");
  pnTitulo->setFixedHeight(59);
  SetBackground(pnTitulo, AccentColour());
  auto* icon = new QLabel(pnTitulo);
  icon->setObjectName("Image1");
  icon->setPixmap(LogoPixmap(48));
  Titulo = new QLabel("Actualizaciones en línea", pnTitulo);
  Titulo->setObjectName("Titulo");
  QFont titleFont("Arial Black");
  titleFont.setPixelSize(23);
  titleFont.setBold(true);
  Titulo->setFont(titleFont);
  QPalette titlePalette = Titulo->palette();
  titlePalette.setColor(QPalette::WindowText, Qt::white);
  Titulo->setPalette(titlePalette);
  auto* maker = new QLabel("Corvane Software", pnTitulo);
  maker->setObjectName("imgLogo");
  maker->setPalette(titlePalette);
  auto* titleRow = new QHBoxLayout(pnTitulo);
  titleRow->setContentsMargins(5, 5, 10, 5);
  titleRow->setSpacing(18);
  titleRow->addWidget(icon);
  titleRow->addWidget(Titulo, 1);
  titleRow->addWidget(maker);

  auto* pnMain = new QFrame(this);
  pnMain->setObjectName("pnMain");
  SetBackground(pnMain, Qt::white);
  lvStatus = new QTreeWidget(pnMain);
  lvStatus->setObjectName("lvStatus");
  lvStatus->setFixedHeight(270);
  lvStatus->setFrameShape(QFrame::NoFrame);
  lvStatus->setRootIsDecorated(false);
  lvStatus->setColumnCount(3);
  lvStatus->setHeaderLabels({"", "Hora", "Estado"});
  lvStatus->header()->setSectionsClickable(false);
  lvStatus->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  lvStatus->setColumnWidth(1, 80);
  lvStatus->setColumnWidth(2, 524);
  lvStatus->headerItem()->setTextAlignment(1, Qt::AlignCenter);
  lvStatus->setSelectionMode(QAbstractItemView::NoSelection);
  lvStatus->setFocusPolicy(Qt::NoFocus);
  cbCheckOnStart = new QCheckBox("Comprobar la próxima vez que se inicie la aplicación", pnMain);
  cbCheckOnStart->setObjectName("cbCheckOnStart");
  cbCheckOnStart->setVisible(false);  // only with a settings store, which this program has not
  auto* mainLayout = new QVBoxLayout(pnMain);
  mainLayout->setContentsMargins(0, 0, 0, 0);
  mainLayout->addWidget(lvStatus);
  mainLayout->addWidget(cbCheckOnStart);
  mainLayout->addStretch(1);

  acCancelar = new QAction("Cancelar", this);
  acCancelar->setObjectName("acCancelar");
  acCancelar->setToolTip("Cancela la descarga en curso ...");
  acCancelar->setEnabled(false);  // only while an installer downloads
  connect(acCancelar, &QAction::triggered, this, [this] { acCancelarExecute(); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(pnTitulo);
  layout->addWidget(pnMain, 1);

  // Back from another program: check again.
  connect(qApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) FormActivate();
          });

  // The host name and system description are read once here and sent with the download's log
  // entry.
  hostName_ = LocalHostName();
  systemDescription_ = SystemDescription();
}

TFActualizar::~TFActualizar() = default;

void TFActualizar::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Showing the window is what starts the visible check.
  FormActivate();
}

void TFActualizar::FormActivate() {
  // FormActivate is also reached from activation events that AddLineaEstado's processEvents
  // delivers during a check; busy_ and checkQueued_ keep those from starting a nested or second
  // check.
  if (busy_ || checkQueued_ || !isVisible()) return;
  // The check runs once the event has been handled, so that the window paints first.
  checkQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    checkQueued_ = false;
    // The state is tested again because the window may have been hidden, or a check begun, before
    // the timer fired.
    if (!busy_ && isVisible()) BuscarActualizaciones(entry_);
  });
}

void TFActualizar::closeEvent(QCloseEvent* event) {
  // Closing is refused while busy, because the check's locals and its blocking calls are still on
  // the stack below this event.
  if (busy_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TFActualizar::reject() {
  // Escape and other rejects are ignored in the same way while a check runs.
  if (!busy_) QDialog::reject();
}

void TFActualizar::AddLineaEstado(const std::string& text, int picture) {
  auto* row = new QTreeWidgetItem(lvStatus);
  // A negative picture adds a continuation line with no icon and no time.
  if (picture >= 0) {
    row->setIcon(0, StatusIcon(picture, *style()));
    row->setText(1, QTime::currentTime().toString("hh:mm:ss"));
    row->setTextAlignment(1, Qt::AlignCenter);
  }
  row->setText(2, FromUtf8(text));
  lvStatus->scrollToItem(row);
  // Picture 5 adds a second row holding the speed label, the progress bar and the cancel button;
  // any earlier progress row is removed first, so at most one exists.
  if (picture == 5) {
    RemoveProgressRow();
    auto* progressRow = new QTreeWidgetItem(lvStatus);
    progressRow->setFirstColumnSpanned(true);
    // The row is tracked by index; this holds because rows are only appended until
    // RemoveProgressRow or a clear.
    progressRow_ = lvStatus->indexOfTopLevelItem(progressRow);
    auto* holder = new QWidget;
    speed_ = new QLabel(holder);
    speed_->setObjectName("lbVelocidad");
    speed_->setFixedWidth(80);
    speed_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    speed_->setVisible(false);
    progress_ = new QProgressBar(holder);
    progress_->setObjectName("pbDescarga");
    progress_->setTextVisible(false);
    // A range of 0 to 0 shows a busy bar until Work learns the size; Work uses maximum() == 0 to
    // tell that no range has been set yet.
    progress_->setRange(0, 0);
    cancel_ = new QToolButton(holder);
    cancel_->setObjectName("btCancelar");
    cancel_->setDefaultAction(acCancelar);
    cancel_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* row2 = new QHBoxLayout(holder);
    row2->setContentsMargins(4, 0, 4, 0);
    row2->addSpacing(40);
    row2->addWidget(speed_);
    row2->addWidget(progress_, 1);
    row2->addSpacing(60);
    row2->addWidget(cancel_);
    lvStatus->setItemWidget(progressRow, 0, holder);
    lvStatus->scrollToItem(progressRow);
  }
  // Processing events lets the new line paint while the client blocks, and lets a cancel click or
  // an activation arrive in the middle of a check.
  QApplication::processEvents();
}

void TFActualizar::RemoveProgressRow() {
  if (progressRow_ < 0) return;
  // Once the row is deleted, the widget pointers must not be used, hence the resets below.
  delete lvStatus->takeTopLevelItem(progressRow_);  // frees the row's controls with it
  progressRow_ = -1;
  progress_ = nullptr;
  speed_ = nullptr;
  cancel_ = nullptr;
}

QString TFActualizar::QuestionText(const TPrograma& programa, const TVersion& available) const {
  return "Se ha encontrado una nueva versión de la aplicación disponible para instalar.\n\n"
         "Última versión disponible: " +
         FromUtf8(programa.nombre) + " " + FromUtf8(available.ToString()) +
         "\n\n¿Desea descargar la actualización?";
}

TActualizacion& TFActualizar::AddUpdate(TPrograma& programa, const std::string& answer) {
  // The answer is split into lines for LoadFromStrings, and the update is owned by programa, so it
  // lives only as long as the check.
  const std::vector<std::string> lines = CommaTextLines(answer);
  auto update = std::make_unique<TActualizacion>();
  update->SetPrograma(&programa);
  update->LoadFromStrings(lines);
  update->SetStatusCallback(
      [this](const std::string& text, std::int16_t level) { AddLineaEstado(text, level); });
  programa.actualizaciones.push_back(std::move(update));
  current_ = programa.actualizaciones.back().get();
  return *current_;
}

int TFActualizar::PreguntarDescarga(const TActualizacion& update, const QString& question,
                                    const QString& caption) {
  TFYesNoDialog dialog(this, client_.CaFile());
  return dialog.Preguntar(update, question, caption);
}

bool TFActualizar::HayActualizacion(const ProgramEntry& entry) {
  const Check check(*this);
  // In the hidden pre-check an unreachable service gives false with no status line and no
  // question.
  if (!client_.CheckIsAlive()) return false;
  AddLineaEstado("Conectando con el servicio web T.O.L.U. Cloud ...", 0);
  try {
    client_.Conectar();
    TPrograma programa;
    programa.etiqueta = entry.programCode;
    const std::vector<std::string> datos = CommaTextLines(client_.GetDatosAPP(entry.programCode));
    if (!datos.empty()) programa.LoadFromStrings(datos);
    // Unlike the visible check, this asks GetActualizaciones2 with the customer number.
    const std::string answer = client_.GetActualizaciones2(entry.programCode, entry.customerNumber);
    if (CommaTextLines(answer).empty()) return false;
    const TActualizacion& update = AddUpdate(programa, answer);
    const TVersion available = VersionOf(update);
    if (!(available > entry.installedVersion)) return false;
    // True only when the operator chose kUpdate; ShowUpdater then runs the dialog, whose showEvent
    // starts the full check.
    return PreguntarDescarga(update, QuestionText(programa, available), windowTitle()) ==
           TFYesNoDialog::kUpdate;
  } catch (const TDBXError& failure) {
    AddLineaEstado(failure.what(), 1);
    return false;
  }
}

void TFActualizar::BuscarActualizaciones(const ProgramEntry& entry) {
  const Check check(*this);
  // clear deletes every row, the progress row included, so the bookkeeping is reset by hand;
  // RemoveProgressRow would take a row at an index that no longer exists.
  lvStatus->clear();
  progressRow_ = -1;
  progress_ = nullptr;
  speed_ = nullptr;
  cancel_ = nullptr;
  try {
    AddLineaEstado("Comprobando conexión a Internet ...", 0);
    if (!client_.CheckIsAlive()) {
      AddLineaEstado("¡No se puede conectar con el servicio de actualizaciones T.O.L.U.!", 1);
      return;
    }
    AddLineaEstado("Conectando con el servicio web T.O.L.U. Cloud ...", 0);
    client_.Conectar();
    TPrograma programa;
    programa.etiqueta = entry.programCode;
    const std::vector<std::string> datos = CommaTextLines(client_.GetDatosAPP(entry.programCode));
    if (!datos.empty()) programa.LoadFromStrings(datos);
    AddLineaEstado("Buscando actualizaciones disponibles para " + programa.nombre + " ...", 0);
    const std::string answer = client_.GetActualizaciones(entry.programCode);
    if (CommaTextLines(answer).empty()) {
      AddLineaEstado("No hay actualizaciones disponibles", 0);
      return;
    }
    TActualizacion& update = AddUpdate(programa, answer);
    const TVersion available = VersionOf(update);
    if (!(available > entry.installedVersion)) {
      AddLineaEstado("La aplicación está al día:", 0);
      AddLineaEstado("No hay actualizaciones más recientes", -1);
      return;
    }
    AddLineaEstado("Última versión disponible:", 4);
    AddLineaEstado(programa.nombre + " " + available.ToString(), -1);
    // In silent mode HayActualizacion has already asked, so the download starts without a second
    // question.
    if (!silent_ && PreguntarDescarga(update, QuestionText(programa, available), windowTitle()) !=
                        TFYesNoDialog::kUpdate) {
      return;
    }
    Download(update, update.urlInstalacion);
  } catch (const TDBXError& failure) {
    AddLineaEstado(failure.what(), 1);
  } catch (const std::exception& failure) {
    ShowMessage(this, ApplicationTitle(), QString::fromUtf8(failure.what()), QMessageBox::Critical);
  }
}

void TFActualizar::Download(TActualizacion& update, const std::string& url) {
  AddLineaEstado("Descargando actualización: " + url, 5);
  DownloadOptions options;
  // requiredHost is set to the host from the last Conectar, and the client's CA bundle is passed
  // along with it.
  options.requiredHost = client_.HostName();
  options.caFile = client_.CaFile();
  options.progress = [this](std::int64_t received, std::int64_t expected) {
    Work(received, expected);
  };
  update.SetDownloadOptions(std::move(options));
  std::string savedPath;
  WorkBegin();
  const bool saved = update.Download(savedPath);
  WorkEnd();
  // A cancelled or failed download leaves resultPath_ as the caller set it and keeps the dialog
  // open.
  if (!saved) return;
  resultPath_ = savedPath;
  // By this point resultPath_ already holds the path, so a TDBXError from InsertLOG reaches
  // BuscarActualizaciones as a status line while the path stays set.
  client_.InsertLOG(hostName_, systemDescription_, "sendUpdate::" + url, 0);
  setResult(QDialog::Accepted);
  // Closes once the check has returned and the window is no longer busy.
  QMetaObject::invokeMethod(
      this, [this] { done(QDialog::Accepted); }, Qt::QueuedConnection);
}

void TFActualizar::WorkBegin() {
  downloading_ = true;
  // The speed is measured from this moment.
  downloadStart_ = std::chrono::steady_clock::now();
  progressScale_ = 1;
  if (progress_ != nullptr) progress_->setValue(0);
  // Cancel becomes available only now, once a download is under way.
  acCancelar->setEnabled(true);
  QApplication::processEvents();
}

void TFActualizar::Work(std::int64_t received, std::int64_t expected) {
  // The action's enabled state follows downloading_ at each progress report.
  acCancelar->setEnabled(downloading_);
  if (progress_ != nullptr) {
    if (expected > 0 && progress_->maximum() == 0) {
      // The bar counts in bytes, or in larger units for sizes beyond its range.
      progressScale_ = expected / std::numeric_limits<int>::max() + 1;
      progress_->setRange(0, static_cast<int>(expected / progressScale_));
    }
    // A value reported before the size is known lands on the 0 to 0 busy bar and shows nothing.
    progress_->setValue(static_cast<int>(received / progressScale_));
  }
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::steady_clock::now() - downloadStart_)
                           .count();
  const QString speed = SpeedText(received, seconds);
  // The label appears only from the first whole second on, when SpeedText has something to show.
  if (speed_ != nullptr && !speed.isEmpty()) {
    speed_->setText(speed);
    speed_->setVisible(true);
  }
  // Processing events here is what lets the cancel button be clicked during the download.
  QApplication::processEvents();
}

void TFActualizar::WorkEnd() {
  downloading_ = false;
  acCancelar->setEnabled(false);
  // Only the progress row goes; the status lines stay for the operator to read.
  RemoveProgressRow();
}

void TFActualizar::acCancelarExecute() {
  // Only the update that AddUpdate recorded can be cancelled; outside a check current_ is null and
  // the click does nothing.
  if (current_ != nullptr) current_->CancelDownload();
}

}  // namespace ovisto::console
